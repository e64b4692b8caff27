# cmake-format's settings (Debian's cmake-format, 0.6.13 in Debian 12 and 13), for every CMake
# file: the C++'s width and indent, arguments filled onto lines rather than one a line, and
# comments left as written. Check: cmake-format --check FILE...; fix: cmake-format -i FILE...
with section("format"):
    line_width = 100
    tab_size = 4
    max_subgroups_hwrap = 4
    max_pargs_hwrap = 100
    max_rows_cmdline = 2
    max_lines_hwrap = 100
    max_prefix_chars = 100
    dangle_parens = False
    command_case = "canonical"
    keyword_case = "unchanged"
    autosort = False
    always_wrap = ["add_custom_command"]
    enable_sort = False

with section("markup"):
    enable_markup = False

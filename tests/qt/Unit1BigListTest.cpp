// The map drop-down with a big list (a hundred thousand entries) and with entries that are not
// UTF-8: it selects, completes, opens, shows and hands Make its entries as with the demo list.
// The real window (WindowFixture.h); how fast it is, is the benchmark's business.

#include "TestFiles.h"
#include "WindowFixture.h"
#include "installer/MissionRecord.h"
#include "ui/qt/Unit1.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using installer::MissionPatchOffset;
using installer::TMissionRecord;
using tamarvell::test::ReadBytes;
using tamarvell::test::WriteBytes;

// The count includes the four named entries that end the list: rows 0 to 99,995 hold the numbered
// ones and rows 99,996 to 99,999 the named ones. The tests find a named row by counting back from
// this, so kBigList - 4 is the "k" entry.
constexpr int kBigList = 100'000;

// Entries of no map, then, near the end, the only ones that begin with "k", "j" and "m".
std::vector<std::string> BigListEntries() {
    std::vector<std::string> entries;
    char entry[48];
    for (int i = 0; i < kBigList - 4; ++i) {
        // Zero padding keeps every numbered entry the same length, 28 characters, well inside the
        // buffer. All of them begin with "e", so a typed "k", "j" or "m" has to search past 99,996
        // rows before it matches.
        std::snprintf(entry, sizeof entry, "entry %06d of the big list", i);
        entries.push_back(entry);
    }
    for (const char* last : {"kashyyyk near the end", "jabba's palace near the end",
                             "mos eisley near the end", "the very last entry"})
        entries.push_back(last);
    return entries;
}

// Puts a "#" after each entry, the last one included. An empty entry becomes two "#" in a row.
std::string ListFile(const std::vector<std::string>& entries) {
    std::string list;
    for (const std::string& entry : entries)
        list += entry + "#";
    return list;
}

class Unit1BigList : public tamarvell::test::WindowFixture {
  protected:
    // The list has to be on disk before the window opens, since opening is what fills the
    // drop-down. Browse then selects the first entry, so a test that starts here begins at row 0
    // and not at -1.
    QComboBox* OpenAndBrowse(const std::string& list) {
        WriteList(list);
        Open();
        Browse(game());
        return Control<QComboBox>("C1");
    }

    // The whole field highlighted, then one character typed, as a person does.
    static void Type(QComboBox* maps, char c) {
        maps->setFocus();
        // Without this the character would be added to the text already in the field, such as the
        // entry completed by the case before, and would match nothing.
        maps->lineEdit()->selectAll();
        QTest::keyClick(maps, c);
    }

    // Builds the whole file Make should leave: the template with only the record's bytes replaced
    // at the patch offset. Comparing all of it also catches a write outside the record. The prefix
    // must be one that has a record, as the result is used unchecked.
    std::string Made(const char* prefix) const {
        std::string expected = templateBytes;
        const auto record = installer::RecordForEntry(prefix);
        expected.replace(MissionPatchOffset, TMissionRecord::kSize,
                         std::string(record->bytes.begin(), record->bytes.end()));
        return expected;
    }

    void Make() { Click("B1"); }
};

TEST_F(Unit1BigList, BrowseSelectsTheFirstOfAHundredThousandEntries) {
    const std::vector<std::string> entries = BigListEntries();
    WriteList(ListFile(entries));
    Open();
    auto* maps = Control<QComboBox>("C1");
    ASSERT_EQ(maps->count(), kBigList);
    // Opening fills the list but selects nothing; the selection comes only with Browse below.
    EXPECT_EQ(maps->currentIndex(), -1);
    EXPECT_EQ(maps->lineEdit()->text(), "");
    // Samples both ends and the middle: row 50,000, for one, must read "entry 050000 of the big
    // list".
    for (int i : {0, 1, kBigList / 2, kBigList - 1})
        EXPECT_EQ(maps->itemText(i).toStdString(), entries[static_cast<std::size_t>(i)]) << i;

    Browse(game());
    EXPECT_EQ(maps->currentIndex(), 0);
    EXPECT_EQ(maps->lineEdit()->text().toStdString(), entries[0]);
    EXPECT_TRUE(boxes.empty());
}

TEST_F(Unit1BigList, AutoCompleteReachesEntriesNearTheEndAndMakeWritesTheirRecord) {
    struct Case {
        char typed;
        int selected;
        const char* highlighted;
        const char* record;
    };
    // The highlighted part lacks the first letter because the typed character stays outside the
    // selection: "k" completes to "kashyyyk near the end" with "ashyyyk near the end" highlighted.
    const Case cases[] = {
        {'k', kBigList - 4, "ashyyyk near the end", "kas"},
        {'j', kBigList - 3, "abba's palace near the end", "jab"},
        {'m', kBigList - 2, "os eisley near the end", "mos"},
    };
    auto* maps = OpenAndBrowse(ListFile(BigListEntries()));
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(1, c.typed));
        Type(maps, c.typed);
        EXPECT_EQ(maps->currentIndex(), c.selected);
        EXPECT_EQ(maps->lineEdit()->selectedText(), c.highlighted);
        EXPECT_EQ(maps->lineEdit()->text(), maps->itemText(c.selected));
        Make();
        // The cases share one window and one game file, while the expected bytes start from the
        // template each time, so each Make must fully replace the record of the one before.
        EXPECT_EQ(ReadBytes(gameFile()), Made(c.record));
    }
    // Typed text that begins no entry leaves none selected; the release selects the first.
    Type(maps, 'z');
    EXPECT_EQ(maps->currentIndex(), 0);
    EXPECT_EQ(maps->lineEdit()->text(), "entry 000000 of the big list");
    EXPECT_TRUE(boxes.empty());
}

TEST_F(Unit1BigList, TheOpenedListShowsTheEntryNearTheEndAndItsKeysMoveOn) {
    auto* maps = OpenAndBrowse(ListFile(BigListEntries()));
    Type(maps, 'k');
    maps->showPopup();
    QAbstractItemView* list = maps->view();
    ASSERT_TRUE(list->isVisible());
    EXPECT_EQ(list->currentIndex().row(), kBigList - 4);
    // Being current is not enough: the popup must also have scrolled down to row 99,996.
    EXPECT_TRUE(list->viewport()->rect().contains(list->visualRect(list->currentIndex())))
        << "the selected entry is not in sight";

    // The keys go to the opened list, not to the field: Down moves from row 99,996 to 99,997, and
    // Return takes that row and closes the list.
    QTest::keyClick(list, Qt::Key_Down);
    QTest::keyClick(list, Qt::Key_Return);
    EXPECT_FALSE(list->isVisible());
    EXPECT_EQ(maps->currentIndex(), kBigList - 3);
    EXPECT_EQ(maps->lineEdit()->text(), "jabba's palace near the end");
    Make();
    EXPECT_EQ(ReadBytes(gameFile()), Made("jab"));
    EXPECT_TRUE(boxes.empty());
}

TEST_F(Unit1BigList, AnEntryThatIsNotUtf8IsShownAsQtShowsItAndCompletesAsShown) {
    // "caf" and a Latin-1 e-acute, a map with a UTF-8 one, and a Latin-1 byte first.
    auto* maps = OpenAndBrowse("caf\xe9#kas\xc3\xa9 ok#\xe9t\xe9#");
    ASSERT_EQ(maps->count(), 3);
    // A lone Latin-1 byte is not valid UTF-8, so it is shown as U+FFFD, whose UTF-8 bytes are EF
    // BF BD.
    EXPECT_EQ(maps->itemText(0), QString::fromUtf8("caf\xef\xbf\xbd"));
    EXPECT_EQ(maps->itemText(1), QString::fromUtf8("kas\xc3\xa9 ok"));
    EXPECT_EQ(maps->itemText(2), QString::fromUtf8("\xef\xbf\xbdt\xef\xbf\xbd"));

    // The guard compares the field with the entry as shown: it leaves it alone.
    Type(maps, 'c');
    EXPECT_EQ(maps->currentIndex(), 0);
    EXPECT_EQ(maps->lineEdit()->text(), maps->itemText(0));
    EXPECT_EQ(maps->lineEdit()->selectedText(), QString::fromUtf8("af\xef\xbf\xbd"));
    Type(maps, 'k');
    EXPECT_EQ(maps->currentIndex(), 1);
    EXPECT_EQ(maps->lineEdit()->selectedText(), QString::fromUtf8("as\xc3\xa9 ok"));
    Make();
    EXPECT_EQ(ReadBytes(gameFile()), Made("kas"));
    // With the list closed, Down steps the selection itself, here onto the entry whose very first
    // byte is invalid.
    QTest::keyClick(maps, Qt::Key_Down);
    EXPECT_EQ(maps->currentIndex(), 2);
    EXPECT_EQ(maps->lineEdit()->text(), maps->itemText(2));
    EXPECT_TRUE(boxes.empty());
}

// What the user sees of the opened list is what a standard drop-down with the same entries
// shows, long entries and all.
TEST_F(Unit1BigList, TheOpenedListLooksAsAStandardDropDownsWithTheSameEntries) {
    const std::vector<std::string> entries = {"WWWWWWWWWWWWWWWWWWWWWWWWWWWWWW",
                                              "",
                                              "kashyyyk",
                                              "coruscant",
                                              "mos eisley",
                                              "dagobah",
                                              "Mustafar",
                                              "jabba's palace",
                                              "geonosis",
                                              "mygeeto",
                                              "the end"};
    auto* maps = OpenAndBrowse(ListFile(entries));
    QWidget standardWindow;
    // Font, geometry and number of visible rows are copied from the real drop-down because the
    // popup's size and scrolling depend on them; a difference there would fail the picture
    // comparison.
    standardWindow.setFont(form->font());
    auto* standard = new QComboBox(&standardWindow);
    standard->setGeometry(maps->geometry());
    standard->setEditable(true);
    // An editable QComboBox comes with a completer of its own; this takes it away.
    standard->setCompleter(nullptr);
    standard->setMaxVisibleItems(maps->maxVisibleItems());
    for (const std::string& entry : entries)
        standard->addItem(QString::fromStdString(entry));
    standardWindow.resize(form->size());
    standardWindow.show();

    for (const int selected : {0, 5, 10}) {
        SCOPED_TRACE(selected);
        QImage shown[2];
        int i = 0;
        for (QComboBox* box : {maps, standard}) {
            box->setCurrentIndex(selected);
            box->showPopup();
            QApplication::processEvents();
            // Grabs the popup's own window rather than the view alone, so its frame is compared
            // too. The drop-down under test fills shown[0], the standard one shown[1].
            shown[i++] = box->view()->window()->grab().toImage();
            box->hidePopup();
        }
        // Two null images compare equal, so an empty grab would otherwise pass.
        ASSERT_FALSE(shown[0].isNull());
        EXPECT_EQ(shown[0], shown[1]);
    }
}

} // namespace

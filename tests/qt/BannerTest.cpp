// The banner and the window icon as the window reads them, against Qt's own readers of the
// project's picture files.

#include "ui/qt/Banner.h"

#include <QImage>

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace {

struct Picture {
    const char* name;
    QImage (*read)();
    const char* file; // below resources/
    QSize size;
};

const Picture kPictures[] = {
    {"banner", [] { return ui::qt::Banner().toImage(); }, "banner.bmp", {489, 41}},
    // Read from the PNG that the packages install as the program's icon.
    {"icon",
     [] { return ui::qt::WindowIcon().pixmap(48, 48).toImage(); },
     "tamarvell.png",
     {48, 48}},
};

void PrintTo(const Picture& picture, std::ostream* out) {
    *out << picture.name;
}

// Pixels that differ; a PNG's colour space and an image's format are not compared.
int Differences(const QImage& a, const QImage& b) {
    int differ = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            differ += a.pixel(x, y) != b.pixel(x, y);
    return differ;
}

class Pictures : public ::testing::TestWithParam<Picture> {};

TEST_P(Pictures, AreReadWithTheirFilesPixelsUnscaled) {
    const Picture& picture = GetParam();
    const QImage source(QString(TAMARVELL_RESOURCES_DIR "/") + picture.file);
    ASSERT_FALSE(source.isNull()) << picture.file;
    const QImage read = picture.read();
    ASSERT_EQ(read.size(), picture.size);
    ASSERT_EQ(source.size(), picture.size);
    EXPECT_EQ(Differences(read, source), 0) << "rows flipped, colours swapped or the wrong picture";
}

std::string NameOf(const ::testing::TestParamInfo<Picture>& picture) {
    return picture.param.name;
}

INSTANTIATE_TEST_SUITE_P(Window, Pictures, ::testing::ValuesIn(kPictures), NameOf);

} // namespace

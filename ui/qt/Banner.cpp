#include "Banner.h"

#include <QByteArray>
#include <QImage>
#include <QResource>
#include <QtEndian>

#include <utility>

namespace ui::qt {

namespace {

// The pictures are plain 24-bit bitmaps, stored uncompressed and read here straight into the
// display's own pixel format: Qt's reader would first search its image-format plugins, and a
// converted copy or an unpacked resource costs the start-up time too. Anything else goes
// through Qt.
QImage ReadPicture(const QString& name) {
    const QByteArray bmp = QResource(name).uncompressedData();
    const auto* bytes = reinterpret_cast<const uchar*>(bmp.constData());
    if (bmp.size() < 54 || !bmp.startsWith("BM") || qFromLittleEndian<quint16>(bytes + 28) != 24 ||
        qFromLittleEndian<quint32>(bytes + 30) != 0)
        return QImage::fromData(bmp);
    const qint64 offset = qFromLittleEndian<quint32>(bytes + 10);
    const qint32 width = qFromLittleEndian<qint32>(bytes + 18);
    const qint32 height = qFromLittleEndian<qint32>(bytes + 22);
    const qint64 stride = (static_cast<qint64>(width) * 3 + 3) & ~qint64(3);
    const qint64 rows = height < 0 ? -static_cast<qint64>(height) : height;
    if (width <= 0 || rows == 0 || rows > bmp.size() || offset + stride * rows > bmp.size())
        return {};
    QImage image(width, static_cast<int>(rows), QImage::Format_RGB32);
    if (image.isNull())
        return {};
    for (qint64 y = 0; y < rows; ++y) {
        // Rows are stored bottom-up unless the height is negative.
        const uchar* in = bytes + offset + stride * (height > 0 ? rows - 1 - y : y);
        auto* out = reinterpret_cast<QRgb*>(image.scanLine(static_cast<int>(y)));
        for (qint32 x = 0; x < width; ++x, in += 3)
            out[x] = qRgb(in[2], in[1], in[0]);
    }
    return image;
}

} // namespace

QPixmap Banner() {
    QImage image = ReadPicture(":/banner.bmp");
    return image.isNull() ? QPixmap() : QPixmap::fromImage(std::move(image));
}

QIcon WindowIcon() {
    QImage image = ReadPicture(":/tamarvell.bmp");
    return image.isNull() ? QIcon() : QIcon(QPixmap::fromImage(std::move(image)));
}

} // namespace ui::qt

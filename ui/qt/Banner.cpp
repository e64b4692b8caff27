#include "Banner.h"

#include <QByteArray>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QtEndian>

namespace ui::qt {

// The banner is a plain 24-bit bitmap, read here directly: a QImageReader would first search
// Qt's image-format plugins, a cost the start-up need not pay. Anything else goes through Qt.
QPixmap Banner() {
    QFile file(":/banner.bmp");
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray bmp = file.readAll();
    const auto* bytes = reinterpret_cast<const uchar*>(bmp.constData());
    if (bmp.size() < 54 || !bmp.startsWith("BM") || qFromLittleEndian<quint16>(bytes + 28) != 24 ||
        qFromLittleEndian<quint32>(bytes + 30) != 0)
        return QPixmap::fromImage(QImage::fromData(bmp));
    const qint64 offset = qFromLittleEndian<quint32>(bytes + 10);
    const qint32 width = qFromLittleEndian<qint32>(bytes + 18);
    const qint32 height = qFromLittleEndian<qint32>(bytes + 22);
    const qint64 stride = (static_cast<qint64>(width) * 3 + 3) & ~qint64(3);
    const qint64 rows = height < 0 ? -static_cast<qint64>(height) : height;
    if (width <= 0 || rows == 0 || offset + stride * rows > bmp.size())
        return {};
    const QImage image(bytes + offset, width, static_cast<int>(rows), static_cast<int>(stride),
                       QImage::Format_BGR888);
    // Rows are stored bottom-up unless the height is negative; both calls copy the pixels.
    return QPixmap::fromImage(height > 0 ? image.mirrored() : image.copy());
}

// Read as PNG, which Qt decodes itself, and nothing else: an icon made from the file name, or a
// reader that may guess, would first ask each of Qt's image-format plugins whether it reads the
// file, loading them all.
QIcon WindowIcon() {
    QImageReader reader(":/tamarvell.png", "png");
    reader.setAutoDetectImageFormat(false);
    const QImage image = reader.read();
    return image.isNull() ? QIcon() : QIcon(QPixmap::fromImage(image));
}

} // namespace ui::qt

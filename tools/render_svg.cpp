// Renders an SVG file to PNGs with QtSvg, for the committed hicolor icons. Not part of the build:
//
//   g++ -std=c++20 -fPIC tools/render_svg.cpp -o render_svg \
//       $(pkg-config --cflags --libs Qt6Gui Qt6Svg)
//   ./render_svg resources/icons/yippYippCPU.svg resources/icons/hicolor 16 32 48 64 128 256
//
// writes <out>/<size>x<size>/apps/<name>.png for each size (the height follows the view box).
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>
#include <cmath>
#include <cstdio>

int main(int argc, char** argv) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: %s <file.svg> <out-dir> <size>...\n", argv[0]);
        return 2;
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QSvgRenderer renderer(QString::fromLocal8Bit(argv[1]));
    if (!renderer.isValid()) {
        std::fprintf(stderr, "cannot read %s\n", argv[1]);
        return 1;
    }
    const QString name = QFileInfo(QString::fromLocal8Bit(argv[1])).completeBaseName();
    const QSizeF box = renderer.viewBoxF().size();
    for (int i = 3; i < argc; ++i) {
        const int size = QString::fromLocal8Bit(argv[i]).toInt();
        if (size <= 0) continue;
        const int height = static_cast<int>(std::lround(size * box.height() / box.width()));
        QImage image(size, height, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
        renderer.render(&painter, QRectF(0, 0, size, height));
        painter.end();
        const QString dir =
            QStringLiteral("%1/%2x%2/apps").arg(QString::fromLocal8Bit(argv[2])).arg(size);
        QDir().mkpath(dir);
        const QString path = dir + "/" + name + ".png";
        if (!image.save(path)) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
            return 1;
        }
    }
    return 0;
}

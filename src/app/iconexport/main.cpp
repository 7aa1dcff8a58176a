// wendlo-icon-export FOLDER: writes the program's icon for the hicolor theme under FOLDER, as
// scalable/apps/tech.quillon.wendlo.svg and SIZExSIZE/apps/tech.quillon.wendlo.png, drawn by the same
// code as the About panel's logo so the installed icon and the program's own never differ.
#include "app/shell/ShellImages.h"

#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QSvgGenerator>
#include <iostream>

namespace {

constexpr const char* iconName = "tech.quillon.wendlo";
// Both writers draw this one image, so the SVG and the PNG sizes show the same picture.
constexpr const char* imageName = "AboutPanelLogo";
constexpr int pngSizes[] = {16, 22, 24, 32, 48, 64, 128, 256, 512};

bool writeSvg(const QString& folder) {
    const QString path = folder + "/scalable/apps/" + iconName + ".svg";
    if (!QDir().mkpath(folder + "/scalable/apps")) {
        std::cerr << "wendlo-icon-export: cannot create the folder of " << path.toStdString() << "\n";
        return false;
    }
    QSvgGenerator generator;
    generator.setFileName(path);
    generator.setSize(QSize(256, 256));
    generator.setViewBox(QRect(0, 0, 256, 256));
    generator.setTitle("Wendlo");
    generator.setDescription("The Wendlo window switcher");
    // Declared after the generator so that it is destroyed first. If painting fails, the chain
    // below stops before `end`, and the painter's destructor then finishes on a device that still
    // exists.
    QPainter painter;
    if (!painter.begin(&generator) || !wendlo::paintShellImage(painter, imageName, 256) || !painter.end()) {
        std::cerr << "wendlo-icon-export: cannot write " << path.toStdString() << "\n";
        return false;
    }
    return true;
}

bool writePng(const QString& folder, int size) {
    // `arg` replaces both %1 marks, so size 16 gives "/16x16/apps".
    const QString sizeFolder = folder + QString("/%1x%1/apps").arg(size);
    const QString path = sizeFolder + "/" + iconName + ".png";
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds uninitialised pixels, so without this fill the parts left unpainted would
    // show noise.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    const bool painted = wendlo::paintShellImage(painter, imageName, size);
    // Ended before the image is saved, and whether or not the painting succeeded.
    painter.end();
    if (!painted || !QDir().mkpath(sizeFolder) || !image.save(path, "PNG")) {
        std::cerr << "wendlo-icon-export: cannot write " << path.toStdString() << "\n";
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "Usage: wendlo-icon-export FOLDER\n";
        return 2;
    }
    // Must come before the application object, which picks its platform plugin while it is being
    // constructed.
    qputenv("QT_QPA_PLATFORM", "offscreen"); // draws without a display, at build time
    QGuiApplication application(argc, argv);
    const QString folder = QString::fromLocal8Bit(argv[1]);
    bool written = writeSvg(folder);
    for (const int size : pngSizes) {
        // `writePng` stands first so that it runs even after a failure: one bad size does not stop
        // the others, but the exit status is still 1.
        written = writePng(folder, size) && written;
    }
    return written ? 0 : 1;
}

#include "Looks.h"

#include "HairlineStyle.h"

#include <QApplication>
#include <QFontDatabase>
#include <QPalette>
#include <QStyleFactory>
#include <QWidget>

namespace looks {
namespace {

// By file, not by family: the window is drawn for these two faces, whatever other PT
// Sans the system may have.
void LoadTheWindowsFonts()
{
    for (const char* face : {TERVALIA_FONT_DIR "PTS55F.ttf", TERVALIA_FONT_DIR "PTS75F.ttf"})
        if (QFontDatabase::addApplicationFont(QString::fromUtf8(face)) < 0)
            qWarning("The font %s could not be loaded; the window takes what the system has.", face);
}

} // namespace

void ApplyToApplication(QApplication& app)
{
    LoadTheWindowsFonts();
    app.setStyle(new HairlineStyle(QStyleFactory::create(QStringLiteral("Windows"))));
    const QColor face(212, 208, 200);
    QPalette palette(Qt::black, face, Qt::white, QColor(128, 128, 128), QColor(160, 160, 160), Qt::black, Qt::white,
                     Qt::white, face);
    palette.setColor(QPalette::Shadow, QColor(64, 64, 64));
    palette.setColor(QPalette::Highlight, QColor(10, 36, 106));
    palette.setColor(QPalette::HighlightedText, Qt::white);
    palette.setColor(QPalette::Disabled, QPalette::WindowText, QColor(128, 128, 128));
    palette.setColor(QPalette::Disabled, QPalette::ButtonText, QColor(128, 128, 128));
    palette.setColor(QPalette::Disabled, QPalette::Text, QColor(128, 128, 128));
    app.setPalette(palette);
    app.setFont(WindowFont());
}

QFont WindowFont()
{
    QFont font(QString::fromLatin1(kFontFamily));
    font.setPixelSize(kWindowFontPixels);
    // Every property its own: nothing of the application's font shows through.
    font.setResolveMask(QFont::AllPropertiesResolved);
    return font;
}

void ApplyPixelFonts(QWidget* root)
{
    // A platform theme (qt6ct, say) sets the application's font once the event loop
    // runs, and whenever its settings change; the window keeps its own.
    root->setFont(WindowFont());
    for (QWidget* widget : root->findChildren<QWidget*>()) {
        const QVariant pixels = widget->property("fontPixels");
        if (!pixels.isValid())
            continue;
        QFont font = widget->font();
        font.setPixelSize(pixels.toInt());
        widget->setFont(font);
    }
}

} // namespace looks

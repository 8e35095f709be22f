// The window drawn at the scales desktops use (1, 1.25, 1.5, 2), each grabbed in a
// process of its own: thin lines stay one device pixel wherever they fall, an edit's
// field reaches them, the glyphs grow by whole pixels with no blended colours, and at 2
// the face is the picture of twice the density, pixel for pixel.

#include "JpegImage.h"
#include "support/TempDir.h"
#include "support/Window.h"
#include "support/WindowTestMain.h"

#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QSet>
#include <QTest>

#include <cmath>

using testsupport::CalendarWindow;
using tervalia::Date;

namespace {

const QList<double> kScales{1, 1.25, 1.5, 2};

QRect InWindow(QWidget* widget)
{
    return QRect(widget->mapTo(widget->window(), QPoint(0, 0)), widget->size());
}

// The device pixels a rectangle of the window covers at a scale.
QRect OnDevice(const QRect& logical, double scale)
{
    const auto at = [scale](int v) { return static_cast<int>(std::lround(v * scale)); };
    return QRect(QPoint(at(logical.left()), at(logical.top())),
                 QPoint(at(logical.left() + logical.width()) - 1, at(logical.top() + logical.height()) - 1));
}

bool IsLine(QRgb pixel)
{
    const QRgb rgb = pixel & 0xffffff;
    return rgb == 0x808080 || rgb == 0x404040;
}

// The lengths of the runs of one line colour each along a row or column of device
// pixels (the dark and the darker line of an edit's edge lie side by side).
QList<int> LineRuns(const QImage& image, QPoint from, QPoint step, int count)
{
    QList<int> runs;
    QRgb previous = 0;
    for (int i = 0; i < count; ++i, from += step) {
        const QRgb pixel = image.pixel(from);
        if (!IsLine(pixel))
            continue;
        if (!runs.isEmpty() && pixel == previous && image.pixel(from - step) == pixel)
            ++runs.last();
        else
            runs << 1;
        previous = pixel;
    }
    return runs;
}

QSet<QRgb> Colours(const QImage& image, const QRect& area)
{
    QSet<QRgb> colours;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            colours << image.pixel(x, y);
    return colours;
}

} // namespace

class HighDpiTest : public QObject {
    Q_OBJECT

    testsupport::TempDir dir_;
    QMap<double, QImage> grabs_;
    // Where the elements lie in the window, in its own pixels.
    QRect glyph_, edit_, face_;

    QImage GrabAt(double scale)
    {
        const QString png = QString::fromStdString(dir_.File(std::to_string(scale) + ".png"));
        QProcess process;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QT_SCALE_FACTOR"), QString::number(scale));
        process.setProcessEnvironment(environment);
        process.start(QStringLiteral(GRAB_WINDOW_PATH), {png});
        const bool ran = process.waitForFinished(60000) && process.exitStatus() == QProcess::NormalExit &&
                         process.exitCode() == 0;
        return ran ? QImage(png).convertToFormat(QImage::Format_RGB32) : QImage();
    }

private slots:
    void initTestCase()
    {
        CalendarWindow window(Date{2010, 3, 8});
        auto* button = window.Find<QPushButton>("BitBtn2");
        const QRect place = InWindow(button);
        glyph_ = QRect(place.left() + (place.width() - 16) / 2, place.top() + (place.height() - 16) / 2, 16, 16);
        edit_ = InWindow(window.Find<QLineEdit>("Edit5"));
        face_ = InWindow(window.Find<QWidget>("Image2"));
        for (const double scale : kScales) {
            grabs_[scale] = GrabAt(scale);
            QVERIFY2(!grabs_[scale].isNull(), qPrintable(QStringLiteral("no grab at %1").arg(scale)));
            QCOMPARE(grabs_[scale].width(), static_cast<int>(std::lround(700 * scale)));
        }
    }

    void thinLinesAreOneDevicePixelWherever()
    {
        // Down through the search box, the pen strip and the note boxes (bevels, etched
        // frames, the edges of edits and panes), and across the search field and its box.
        const QRect row(0, edit_.center().y(), edit_.right() + 4, 1);
        const QRect column(100, 370, 1, 583 - 370);
        const auto runs = [](const QImage& image, const QRect& along, const QRect& down) {
            return std::pair{LineRuns(image, along.topLeft(), QPoint(1, 0), along.width()),
                             LineRuns(image, down.topLeft(), QPoint(0, 1), down.height())};
        };
        const auto [across, down] = runs(grabs_[1], row, column);
        QVERIFY(across.size() >= 3 && down.size() >= 8);
        for (const double scale : kScales) {
            const auto [gotAcross, gotDown] = runs(grabs_[scale], OnDevice(row, scale), OnDevice(column, scale));
            QCOMPARE(gotAcross, QList<int>(across.size(), 1));
            QCOMPARE(gotDown, QList<int>(down.size(), 1));
        }
    }

    void anEditsFieldReachesItsLines()
    {
        for (const double scale : kScales) {
            const QRect edit = OnDevice(edit_, scale);
            const int y = edit.center().y();
            const QImage& image = grabs_[scale];
            const QList<QRgb> edge{image.pixel(edit.left(), y) & 0xffffff, image.pixel(edit.left() + 1, y) & 0xffffff,
                                   image.pixel(edit.left() + 2, y) & 0xffffff};
            QCOMPARE(edge, (QList<QRgb>{0x808080, 0x404040, 0xffffff}));
        }
    }

    void glyphsGrowByWholePixels()
    {
        const QImage& plain = grabs_[1];
        const QImage glyph = plain.copy(glyph_);
        const QSet<QRgb> colours = Colours(plain, glyph_);
        for (const double scale : kScales) {
            const QImage& image = grabs_[scale];
            const QRect place = OnDevice(glyph_, scale);
            // No colour of the scaled glyph is a blend of two of the glyph's own.
            const QSet<QRgb> scaled = Colours(image, place);
            QVERIFY2(colours.contains(scaled), qPrintable(QStringLiteral("blended colours at %1").arg(scale)));
            if (scale == std::floor(scale))
                QCOMPARE(image.copy(place), glyph.scaled(place.size(), Qt::IgnoreAspectRatio, Qt::FastTransformation));
        }
    }

    void theFaceComesFromItsSourceOfTwiceTheDensity()
    {
        QFile file(QStringLiteral(":/pictures/face@2x.jpg"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QImage source = DecodeJpeg(file.readAll()).convertToFormat(QImage::Format_RGB32);
        QCOMPARE(source.size(), QSize(80, 80));
        const QRect shown = OnDevice(face_, 2).intersected(QRect(OnDevice(face_, 2).topLeft(), source.size()));
        QCOMPARE(grabs_[2].copy(shown), source.copy(QRect(QPoint(0, 0), shown.size())));
        QVERIFY(shown.width() >= 60 && shown.height() >= 60);
    }
};

TERVALIA_WINDOW_TEST_MAIN(HighDpiTest)
#include "hidpi_test.moc"

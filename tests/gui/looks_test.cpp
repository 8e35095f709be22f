// The window's looks on a grab of the real window: the book and its rings, the
// colours of the page, pictures, glyphs, the tab order, the date field's keys.

#include "JpegImage.h"
#include "Looks.h"
#include "MaskedDateEdit.h"
#include "PictureButton.h"
#include "support/Window.h"
#include "support/WindowTestMain.h"

#include <QAccessible>
#include <QApplication>
#include <QDesktopServices>
#include <QFile>
#include <QGroupBox>
#include <QProcess>
#include <QPushButton>
#include <QTest>

using testsupport::CalendarWindow;
using tervalia::Date;

namespace {

// The image starts at the top left of the window's contents, without the title bar and frame, so x
// and y are the coordinates the widgets themselves use. They must lie inside the image.
QColor At(const QImage& image, int x, int y)
{
    return image.pixelColor(x, y);
}

// Near black counts as black, each channel below 40, so that slightly lightened pixels at the edge
// of a stroke still match.
bool IsBlack(const QColor& c)
{
    return c.red() < 40 && c.green() < 40 && c.blue() < 40;
}

// The limits leave room for smoothed digits: a stroke pixel of (220, 60, 60) still counts, while a
// paler edge pixel of (255, 128, 128) does not.
bool IsRed(const QColor& c)
{
    return c.red() > 200 && c.green() < 80 && c.blue() < 80;
}

// Counts the pixels of a window rectangle that satisfy `test`.
template <class Test>
int Count(const QImage& image, const QRect& area, Test test)
{
    int n = 0;
    // QRect's bottom() and right() are the last row and column inside the rectangle, hence <=. A
    // rectangle one pixel high has top() equal to bottom() and is scanned as a single row.
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            n += test(At(image, x, y)) ? 1 : 0;
    return n;
}

// Turns a widget's place, however deeply it is nested in panels, into window coordinates that can
// be used directly on a grabbed image.
QRect InWindow(QWidget* widget)
{
    return QRect(widget->mapTo(widget->window(), QPoint(0, 0)), widget->size());
}

} // namespace

// Catches what the site link opens instead of starting a browser.
class UrlCatcher : public QObject {
    Q_OBJECT
public:
    // Adds up over the catcher's life, so a size of 1 proves both that the link opened something
    // and that it did so only once.
    QList<QUrl> opened;
public slots:
    // QDesktopServices finds this slot by the name "open" given to setUrlHandler and hands it the
    // URL, so the name and the QUrl parameter have to stay as they are.
    void open(const QUrl& url) { opened << url; }
};

// Qt Test runs the private slots as tests and feeds those with a matching _data slot one row at a
// time. Grab is an ordinary private method, so it is not run as a test. Tests that look at a
// window in this process build their own on a fixed date and share no state. Grab works without
// showing the window; only tests of focus, keys, clicks or screen position call ShowAndActivate
// first.
class LooksTest : public QObject {
    Q_OBJECT

    QImage Grab(CalendarWindow& window) { return window->grab().toImage().convertToFormat(QImage::Format_RGB32); }

private slots:

    void theWindow()
    {
        CalendarWindow window(Date{2010, 3, 8});
        QCOMPARE(window->size(), QSize(700, 583));
        // Equal minimum and maximum sizes mean that the user cannot resize the window.
        QCOMPARE(window->minimumSize(), window->maximumSize());
        QCOMPARE(window->windowTitle(), QStringLiteral("Тервалия "));
        const Qt::WindowFlags flags = window->windowFlags();
        QVERIFY(!(flags & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint | Qt::WindowContextHelpButtonHint)));
        QVERIFY(flags & Qt::WindowCloseButtonHint);
        QVERIFY(window.ShowAndActivate());
        // There is a focus widget only while one of the program's windows is active, so this check
        // has to follow ShowAndActivate.
        QCOMPARE(QApplication::focusWidget(), window.Find<QWidget>("Memo5"));
        const QRect screen = QGuiApplication::primaryScreen()->geometry();
        // The frame, not just the contents, is centred. On a screen 1920 wide a frame of 700
        // starts at (1920 - 700) / 2 = 610; on a screen smaller than the frame the difference is
        // negative and the window starts at 0, keeping its top left corner visible.
        QCOMPARE(window->frameGeometry().left(), std::max(0, (screen.width() - window->frameGeometry().width()) / 2));
        QCOMPARE(window->frameGeometry().top(), std::max(0, (screen.height() - window->frameGeometry().height()) / 2));
    }

    void theBindingRings()
    {
        CalendarWindow window(Date{2010, 3, 8});
        const QImage image = Grab(window);
        // Two bars, each 41 by 9 pixels: columns 328 to 368, and rows 80 to 88 for the upper one
        // and 224 to 232 for the lower.
        for (const int top : {80, 224}) {
            for (int x = 328; x <= 368; ++x)
                for (int y = top; y <= top + 8; ++y)
                    QVERIFY2(IsBlack(At(image, x, y)), qPrintable(QStringLiteral("bar pixel %1,%2").arg(x).arg(y)));
            // Left and right of the bar, the holes' button face; above and below it, too.
            QVERIFY(!IsBlack(At(image, 327, top + 4)));
            // Columns 327 and 369 are the first ones outside the bar, so these checks fix its
            // width to the pixel; the two below do the same for its height.
            QVERIFY(!IsBlack(At(image, 369, top + 4)));
            QVERIFY(!IsBlack(At(image, 330, top - 1)));
            QVERIFY(!IsBlack(At(image, 330, top + 9)));
        }
        const QColor face = QApplication::palette().color(QPalette::Button);
        // The circles sit in pairs around the bars. The first spans columns 312 to 336 and rows 72
        // to 96, so its middle row is 84, which is also the middle row of the bar starting at 80.
        for (const auto& [left, top] : {std::pair{312, 72}, std::pair{360, 72}, std::pair{312, 216}, std::pair{360, 216}}) {
            // A circle 25 pixels across: its outline touches the middle of each side.
            QVERIFY(IsBlack(At(image, left + 12, top)));
            QVERIFY(IsBlack(At(image, left + 12, top + 24)));
            // Three pixels below the top of the outline is already inside the hole, and column
            // left + 12 is clear of the bar, so the plain button face must show there. The corner
            // checked next lies outside the circle and would be black only if a square were drawn.
            QCOMPARE(At(image, left + 12, top + 3), face);
            QVERIFY(!IsBlack(At(image, left, top)));
        }
        // The base shows between the pages, and as a strip right of the book.
        QCOMPARE(At(image, 348, 150), face);
        // The window is 700 wide, so these are its last three columns.
        for (const int x : {697, 698, 699})
            QCOMPARE(At(image, x, 200), face);
        QCOMPARE(At(image, 200, 150), QColor(Qt::white));
    }

    void thePageColours()
    {
        // The window starts on a date other than the first one checked, so the colours seen come
        // from ShowDate and not just from construction.
        CalendarWindow window(Date{2010, 3, 6});
        window->ShowDate("08.03.2010");
        QImage image = Grab(window);
        QVERIFY(Count(image, InWindow(window.Find<QWidget>("Panel2")), IsRed) > 20);
        QCOMPARE(Count(image, InWindow(window.Find<QWidget>("Panel1")), IsRed), 0);
        QVERIFY(Count(image, InWindow(window.Find<QWidget>("Panel1")), IsBlack) > 20);
        // The same window goes on to a second date, so the red has to leave Panel2 as well as
        // appear in Panel1. A colour left over from the first date would break the zero count
        // below.
        window->ShowDate("06.03.2010");
        image = Grab(window);
        QVERIFY(Count(image, InWindow(window.Find<QWidget>("Panel1")), IsRed) > 20);
        QCOMPARE(Count(image, InWindow(window.Find<QWidget>("Panel2")), IsRed), 0);
        QCOMPARE(Count(image, InWindow(window.Find<QWidget>("Label12")), [](const QColor& c) {
                     return c.blue() > 200 && c.red() < 60 && c.green() < 60;
                 }) > 10, true);
    }

    void groupBoxesEtchedWithTheCaption8PixelsIn()
    {
        CalendarWindow window(Date{2010, 3, 8});
        const QImage image = Grab(window);
        auto* box = window.Find<QGroupBox>("GroupBox5");
        const QFontMetrics metrics(box->font());
        // The frame's line runs through the middle of the caption's height. With a font 16 pixels
        // high it is the row 7 below the box's top, and the light row of the etching comes right
        // under it.
        const int line = InWindow(box).top() + metrics.height() / 2 - 1;
        const QColor dark = QApplication::palette().color(QPalette::Dark);
        const QColor light = QApplication::palette().color(QPalette::Light);
        // The columns 4, 7 and 8 are counted from the window's left edge, not from the box's, so
        // moving the box sideways means changing them too.
        QCOMPARE(At(image, 4, line), dark);
        QCOMPARE(At(image, 4, line + 1), light);
        QCOMPARE(At(image, 7, line), dark);
        // The caption interrupts the line from its eighth pixel on.
        const int captionEnd = 8 + metrics.horizontalAdvance(box->title());
        // Strokes of the caption may happen to hit the dark colour on this row, so some matches
        // are allowed. For a caption 60 pixels wide an unbroken line would give 60 matches, and
        // the limit is 30.
        QCOMPARE(Count(image, QRect(8, line, captionEnd - 8, 1), [&](const QColor& c) { return c == dark; }) <
                     (captionEnd - 8) / 2,
                 true);
        QCOMPARE(At(image, captionEnd + 3, line), dark);
    }

    // Where group boxes overlap, the later one paints its whole rectangle over the other.
    void aLaterGroupBoxCoversAnEarlierOne_data()
    {
        QTest::addColumn<QRect>("covered"); // window pixels that show only the later box's face
        // Columns 464 to 695 and rows 562 to 567, which ends just above the row where the later
        // box's line is expected.
        QTest::newRow("GroupBox4 over the foot of GroupBox2") << QRect(464, 562, 232, 6);
        QTest::newRow("GroupBox4 over the right edge of GroupBox2") << QRect(696, 562, 1, 7);
        QTest::newRow("GroupBox2 over the corner of GroupBox1") << QRect(352, 568, 1, 1);
    }

    void aLaterGroupBoxCoversAnEarlierOne()
    {
        QFETCH(QRect, covered);
        CalendarWindow window(Date{2010, 3, 8});
        const QImage image = Grab(window);
        const QColor face = QApplication::palette().color(QPalette::Button);
        // Every wrong pixel is collected before the check, so a failure reports how many there are
        // and the place and colour of the first four.
        QStringList others;
        for (int y = covered.top(); y <= covered.bottom(); ++y)
            for (int x = covered.left(); x <= covered.right(); ++x)
                if (At(image, x, y) != face)
                    others << QStringLiteral("%1,%2 %3").arg(x).arg(y).arg(At(image, x, y).name());
        QVERIFY2(others.isEmpty(), qPrintable(QStringLiteral("%1 pixels not the face: %2")
                                                  .arg(others.size())
                                                  .arg(others.mid(0, 4).join(QStringLiteral(", ")))));
        // The later box's own frame begins right below: GroupBox4 keeps its etched top line.
        if (covered.top() == 562)
            QCOMPARE(At(image, 500, 568), QApplication::palette().color(QPalette::Dark));
    }

    // The window carries the faces it uses: hiding the system's PT Sans changes no pixel.
    void theSameLookWithoutTheSystemsPtSans()
    {
        testsupport::TempDir dir;
        // The configuration includes the system's own and then rejects one family, so the other
        // fonts stay as they were and a difference between the grabs can be put down to PT Sans.
        const std::string hiding = dir.File("no-pt-sans.conf");
        testsupport::WriteBytes(hiding, R"(<?xml version="1.0"?>
<!DOCTYPE fontconfig SYSTEM "urn:fontconfig:fonts.dtd">
<fontconfig>
  <include ignore_missing="yes">/etc/fonts/fonts.conf</include>
  <selectfont><rejectfont><pattern>
    <patelt name="family"><string>PT Sans</string></patelt>
  </pattern></rejectfont></selectfont>
</fontconfig>
)");
        // Each grab needs a process of its own, because fontconfig reads FONTCONFIG_FILE when it
        // starts up and would not notice a change made here. The program writes the picture to the
        // path it is given and says on its standard output whether the system has the font.
        const auto grab = [&](const QString& png, bool hidden, QString& said) {
            QProcess process;
            QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
            if (hidden)
                environment.insert(QStringLiteral("FONTCONFIG_FILE"), QString::fromStdString(hiding));
            process.setProcessEnvironment(environment);
            process.start(QStringLiteral(GRAB_WINDOW_PATH), {png});
            // A helper that doesn't start, crashes, runs over a minute or returns an error gives a
            // null image, which the caller checks for before comparing anything.
            const bool ran = process.waitForFinished(60000) && process.exitStatus() == QProcess::NormalExit &&
                             process.exitCode() == 0;
            said = QString::fromUtf8(process.readAllStandardOutput()).trimmed();
            return ran ? QImage(png).convertToFormat(QImage::Format_RGB32) : QImage();
        };
        QString withSystem, withoutSystem;
        const QImage with = grab(QString::fromStdString(dir.File("with.png")), false, withSystem);
        const QImage without = grab(QString::fromStdString(dir.File("without.png")), true, withoutSystem);
        QVERIFY(!with.isNull() && !without.isNull());
        // Without the font installed both runs would see the same fonts and the comparison would
        // prove nothing, so the test is skipped. The next check makes sure that the hiding really
        // took effect in the second run.
        if (withSystem != QStringLiteral("system PT Sans: yes"))
            QSKIP("The system has no PT Sans to hide (Debian package fonts-paratype)");
        QCOMPARE(withoutSystem, QStringLiteral("system PT Sans: no"));
        QCOMPARE(with.size(), QSize(700, 583));
        // Equal sizes have to be established first, since the loop reads both images at the same
        // coordinates.
        QCOMPARE(without.size(), with.size());
        int differing = 0;
        for (int y = 0; y < with.height(); ++y)
            for (int x = 0; x < with.width(); ++x)
                differing += with.pixel(x, y) != without.pixel(x, y) ? 1 : 0;
        QCOMPARE(differing, 0);
    }

    void picturesShowFromTheirTopLeftCorner()
    {
        CalendarWindow window(Date{2010, 3, 8});
        const QImage image = Grab(window);
        QFile file(QStringLiteral(":/pictures/pen.jpg"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QImage pen = DecodeJpeg(file.readAll()).convertToFormat(QImage::Format_RGB32);
        const QRect box = InWindow(window.Find<QWidget>("Image1"));
        QCOMPARE(box, QRect(104, 431, 433, 34));
        // The picture is 501 by 55 and the box 433 by 34, so 68 columns and 21 rows are cut off.
        // The points include the box's first and last pixel, (0, 0) and (432, 33): a picture
        // scaled to fit, or centred and so shifted by 34 columns, would not match at all of them.
        for (const auto& [x, y] : {std::pair{0, 0}, std::pair{100, 15}, std::pair{250, 20}, std::pair{432, 33}})
            QCOMPARE(At(image, box.left() + x, box.top() + y), pen.pixelColor(x, y));
        // Clipped at the box: the strip's white goes on right of it.
        QCOMPARE(At(image, box.right() + 2, box.top() + 15), QColor(Qt::white));
    }

    void glyphsHaveATransparentBackground()
    {
        CalendarWindow window(Date{2010, 3, 8});
        const QImage image = Grab(window);
        // The exact colours to look for: a glyph painted together with its background would leave
        // them on the button.
        const auto olive = [](const QColor& c) { return c == QColor(128, 128, 0); };
        const auto magenta = [](const QColor& c) { return c == QColor(255, 0, 255); };
        QCOMPARE(Count(image, InWindow(window.Find<QWidget>("BitBtn2")), olive), 0);
        QCOMPARE(Count(image, InWindow(window.Find<QWidget>("BitBtn3")), olive), 0);
        QCOMPARE(Count(image, InWindow(window.Find<QWidget>("BitBtn1")), magenta), 0);
        QVERIFY(Count(image, InWindow(window.Find<QWidget>("BitBtn2")), IsRed) > 10);
        auto* button = window.Find<PictureButton>("BitBtn2");
        const QImage normal = button->shownGlyph();
        // Disabling the button must change the glyph it shows, but not its size.
        button->setEnabled(false);
        QVERIFY(button->shownGlyph() != normal);
        QCOMPARE(button->shownGlyph().size(), QSize(16, 16));
    }

    void picturesDecodeWithLibjpeg_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QSize>("size");
        QTest::newRow("A") << ":/pictures/pen.jpg" << QSize(501, 55);
        QTest::newRow("B") << ":/pictures/face.jpg" << QSize(40, 40);
        QTest::newRow("C") << ":/pictures/lab.jpg" << QSize(258, 193);
        QTest::newRow("D") << ":/pictures/gifts.jpg" << QSize(615, 798);
    }

    void picturesDecodeWithLibjpeg()
    {
        QFETCH(QString, file);
        QFile jpeg(file);
        QVERIFY(jpeg.open(QIODevice::ReadOnly));
        // QTEST fetches the expected value from the "size" column itself, so that column needs no
        // QFETCH.
        QTEST(DecodeJpeg(jpeg.readAll()).size(), "size");
    }

    void aBrokenPictureIsNoPictureAndTheProgramGoesOn()
    {
        QString error;
        // The data opens like a JPEG and then turns into text. The length of 16 takes in the 4
        // marker bytes, the 11 characters after them and the literal's closing zero byte. The
        // decoder has to report this with a null image and a message, not by ending the process.
        QVERIFY(DecodeJpeg(QByteArray("\xff\xd8\xff\xe0 not really", 16), &error).isNull());
        QVERIFY(!error.isEmpty());
        QVERIFY(DecodeJpeg(QByteArray(), &error).isNull());
    }

    void theTabOrder()
    {
        CalendarWindow window(Date{2010, 3, 8});
        QVERIFY(window.ShowAndActivate());
        // Memo5 stands at both ends to close the circle: 14 names, 13 different stops and 13
        // presses of Tab.
        const QStringList order{"Memo5", "Memo6", "BitBtn2", "Memo1", "Memo2", "BitBtn3", "Memo3",
                                "Memo4", "MaskEdit1", "BitBtn1", "BitBtn4", "Edit5", "BitBtn5", "Memo5"};
        QStringList forward{QApplication::focusWidget()->objectName()};
        for (int i = 1; i < order.size(); ++i) {
            // The key goes to whichever widget has the focus now, so each field must pass Tab on;
            // a memo that took it as text would keep the focus and repeat its name in the list.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            forward << QApplication::focusWidget()->objectName();
        }
        QCOMPARE(forward, order);
        // Going back starts where going forward ended, at Memo5. Qt reports Shift+Tab as the key
        // Backtab.
        QStringList backward{QApplication::focusWidget()->objectName()};
        for (int i = 1; i < order.size(); ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
            backward << QApplication::focusWidget()->objectName();
        }
        // The names were gathered from last to first, so turning them round gives the same list as
        // going forward.
        std::reverse(backward.begin(), backward.end());
        QCOMPARE(backward, order);
    }

    void theLabelsOfThePage()
    {
        CalendarWindow window(Date{2010, 3, 8});
        auto* heading = window.Find<QLabel>("Label3");
        QVERIFY(heading->wordWrap());
        const QFontMetrics metrics(heading->font());
        // The whole text is wider than the label, so it has to wrap, while the single word
        // measured next still fits on a line and isn't cut off.
        QVERIFY(metrics.horizontalAdvance(heading->text()) > heading->width());
        QVERIFY(metrics.horizontalAdvance(QStringLiteral("отмечаем?")) <= heading->width());
        auto* sunset = window.Find<QLabel>("Label9");
        QCOMPARE(sunset->pos(), QPoint(152, 136));
        // pixelSize() is -1 for a font whose size was set in points, so these checks also require
        // sizes given in pixels, which do not vary with the screen's resolution.
        QCOMPARE(window.Find<QWidget>("Panel2")->font().pixelSize(), 37);
        QCOMPARE(window.Find<QWidget>("Panel3")->font().pixelSize(), 24);
        QVERIFY(window.Find<QWidget>("Panel3")->font().bold());
        QCOMPARE(window.Find<QWidget>("Label4")->font().pixelSize(), 13);
        QCOMPARE(window.Find<QWidget>("Memo1")->font().pixelSize(), 11);
        QVERIFY(window.Find<QWidget>("Label12")->font().underline());
        // The window is never shown here, so isVisible() would be false for every widget.
        // isVisibleTo() tells whether the button would appear once the window did.
        QVERIFY(!window.Find<QWidget>("Button1")->isVisibleTo(&*window));
    }

    void everyInputHasANameForScreenReaders()
    {
        CalendarWindow window(Date{2010, 3, 8});
        const QStringList inputs{"Memo1", "Memo2", "Memo3", "Memo4", "Memo5", "Memo6", "MaskEdit1",
                                 "Edit5", "BitBtn1", "BitBtn2", "BitBtn3", "BitBtn4", "BitBtn5"};
        for (const QString& name : inputs)
            QVERIFY2(!window.Find<QWidget>(name.toLatin1().constData())->accessibleName().isEmpty(), qPrintable(name));
        QCOMPARE(window.Find<QWidget>("BitBtn2")->accessibleName(), QStringLiteral("Предыдущий день"));
        QCOMPARE(window.Find<QWidget>("Memo6")->accessibleName(), QStringLiteral("Что отмечаем?"));
    }

    void theSiteLinkOpensTheSiteQuietly()
    {
        UrlCatcher catcher;
        // The link leads to a local file, so it is the "file" scheme that has to be caught.
        QDesktopServices::setUrlHandler(QStringLiteral("file"), &catcher, "open");
        CalendarWindow window(Date{2010, 3, 8});
        QVERIFY(window.ShowAndActivate());
        QTest::mouseClick(window.Find<QLabel>("Label12"), Qt::LeftButton);
        // Taken away before the checks, because a failing check returns from the function at once
        // and would skip it.
        QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
        QCOMPARE(catcher.opened.size(), 1);
        // The guide installed with the calendar, until it has a site of its own.
        QVERIFY(catcher.opened.first().isLocalFile());
        QVERIFY(catcher.opened.first().path().endsWith(QStringLiteral("/share/tervalia/guide.html")));
        // Opening the link must not bring up a message of any kind.
        QCOMPARE(window.TakeMessages(), QStringList());
    }

    // A screen reader hears a link, and can press it.
    void theSiteLinkIsALinkThatCanBePressed()
    {
        UrlCatcher catcher;
        QDesktopServices::setUrlHandler(QStringLiteral("file"), &catcher, "open");
        CalendarWindow window(Date{2010, 3, 8});
        auto* link = window.Find<QWidget>("Label12");
        // Goes through the interface that assistive programs use, so the press reaches the link
        // without a mouse click and without the window being shown.
        QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(link);
        QCOMPARE(iface->role(), QAccessible::Link);
        QCOMPARE(iface->text(QAccessible::Name), QStringLiteral("Сайт программы"));
        QCOMPARE(iface->actionInterface()->actionNames(), QStringList{QAccessibleActionInterface::pressAction()});
        iface->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
        QCOMPARE(catcher.opened.size(), 1);
    }

    void theDateFieldsKeys_data()
    {
        QTest::addColumn<QString>("start");
        QTest::addColumn<int>("caret");
        QTest::addColumn<QString>("keys"); // letters as typed; < Backspace, > Delete, ^ Escape
        QTest::addColumn<QString>("value");
        QTest::addColumn<int>("caretAfter");
        // The value has five places: 0 and 1 for the day, the dot at 2, and 3 and 4 for the month.
        // After 1 and 5 the caret jumps from 1 to 3, so 0 and 3 land in the month and the caret
        // ends at 5.
        QTest::newRow("digits fill and skip the separator") << "" << 0 << "1503" << "15.03" << 5;
        QTest::newRow("a letter changes nothing") << "" << 0 << "1a" << "1 .  " << 1;
        QTest::newRow("a blank changes nothing") << "" << 0 << " " << "  .  " << 0;
        // The 1 stays in the first place of the day, the dot takes the caret from 1 to 3, and the
        // 5 goes there, which leaves the caret at 4.
        QTest::newRow("dot in the day moves to the month") << "" << 0 << "1.5" << "1 .5 " << 4;
        QTest::newRow("dot in the month changes nothing") << "" << 3 << "." << "  .  " << 3;
        // A typed digit overwrites the one at the caret and pushes nothing along. The day 32 is
        // accepted here: typing checks characters, not dates.
        QTest::newRow("typing replaces") << "12.05" << 0 << "3" << "32.05" << 1;
        QTest::newRow("second digit alone") << "" << 1 << "5" << " 5.  " << 3;
        // Backspace blanks the place before the caret and steps back, 5 to 4; Delete in the next
        // row blanks the place at the caret and stays. Neither closes the gap, so the other digits
        // keep their places.
        QTest::newRow("backspace blanks") << "12.05" << 5 << "<" << "12.0 " << 4;
        QTest::newRow("delete blanks") << "12.05" << 0 << ">" << " 2.05" << 0;
        // Both digits of the day are overwritten before Escape restores the starting text. The -1
        // means that the caret's place is not checked.
        QTest::newRow("escape brings back") << "12.05" << 0 << "99^" << "12.05" << -1;
    }

    void theDateFieldsKeys()
    {
        QFETCH(QString, start);
        QFETCH(int, caret);
        QFETCH(QString, keys);
        CalendarWindow window(Date{2010, 3, 8});
        QVERIFY(window.ShowAndActivate());
        auto* field = window.Find<MaskedDateEdit>("MaskEdit1");
        field->Clear();
        field->setText(start);
        field->setFocus();
        // The caret is placed last, since setText moves it.
        field->setCursorPosition(caret);
        for (const QChar key : keys) {
            if (key == QLatin1Char('<'))
                QTest::keyClick(field, Qt::Key_Backspace);
            else if (key == QLatin1Char('>'))
                QTest::keyClick(field, Qt::Key_Delete);
            else if (key == QLatin1Char('^'))
                QTest::keyClick(field, Qt::Key_Escape);
            else
                QTest::keyClick(field, key.toLatin1());
        }
        QTEST(field->Value(), "value");
        QFETCH(int, caretAfter);
        if (caretAfter >= 0)
            QCOMPARE(field->cursorPosition(), caretAfter);
        // Whatever was typed or deleted, the field still shows two places, the dot and two places.
        QCOMPARE(field->displayText().size(), 5);
    }

    void pastingCannotPutForeignCharactersInTheDateField()
    {
        CalendarWindow window(Date{2010, 3, 8});
        auto* field = window.Find<MaskedDateEdit>("MaskEdit1");
        field->setCursorPosition(0);
        // insert() puts in text without any key press, as pasting does, so the filter on keys
        // alone would not be enough to keep the letter out.
        field->insert(QStringLiteral("a1"));
        QVERIFY(!field->Value().contains(QLatin1Char('a')));
        field->Clear();
        // An empty place is a space in Value() but an underscore on the screen, so code that reads
        // the field must look for spaces.
        QCOMPARE(field->Value(), QStringLiteral("  .  "));
        QCOMPARE(field->displayText(), QStringLiteral("__.__"));
    }
};

// The classes with Q_OBJECT are defined in this .cpp and not in a header, so their moc output has
// to be included after them, at the end.
TERVALIA_WINDOW_TEST_MAIN(LooksTest)
#include "looks_test.moc"

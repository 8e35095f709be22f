#include "UnitMain.h"

#include "Clock.h"
#include "Cp1251.h"
#include "DataFile.h"
#include "Dates.h"
#include "DialogFrame.h"
#include "FileFailures.h"
#include "Looks.h"
#include "Messages.h"
#include "Notes.h"
#include "PageHeading.h"
#include "PageScroll.h"
#include "RecordFormat.h"
#include "Scans.h"
#include "Startup.h"
#include "WaylandFrame.h"
#include "ui_UnitMain.h"

#include <QDesktopServices>
#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QTimer>
#include <QUrl>
#include <QWindow>

using namespace tervalia;
using record::kDataFileName;
using record::kOutputFileName;
using record::kSourceFileName;

namespace {

// What a pane shows of a hostile file: its memory follows the window, not the file.
constexpr PaneLimits kPaneLimits{1000, 64 * 1024};

// The last line of a pane that could not show everything.
QString LeftOutText(const LeftOut& leftOut)
{
    QStringList parts;
    if (leftOut.lines > 0)
        parts << QStringLiteral("строк: %1").arg(leftOut.lines);
    if (leftOut.bytes > 0)
        parts << QStringLiteral("знаков: %1").arg(leftOut.bytes);
    return QStringLiteral("… не показано %1").arg(parts.join(QStringLiteral(", ")));
}

QString Text(std::string_view bytes)
{
    return cp1251::ToUnicode(bytes);
}

QStringList Texts(const std::vector<std::string>& lines)
{
    QStringList texts;
    texts.reserve(static_cast<qsizetype>(lines.size()));
    for (const std::string& line : lines)
        texts << Text(line);
    return texts;
}

// The elements hold only what Windows-1251 can, so this never loses a character.
std::string Bytes(const QString& text)
{
    return cp1251::FromUnicode(text).value_or(std::string());
}

std::string Trimmed(std::string_view text)
{
    return std::string(TrimControl(text));
}

QString Utf8(std::string_view text)
{
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

QString Failure(std::error_code error, const char* fileName)
{
    return Utf8(DescribeFileFailure(error, fileName));
}

} // namespace

TMain::TMain(QWidget* parent) : QWidget(parent), ui(std::make_unique<Ui::TMain>())
{
    ui->setupUi(this);
    ui->Memo4->setMaxLength(static_cast<int>(record::kNoteTextLimit));
    looks::ApplyPixelFonts(this);
    setFixedSize(size());
    // A Wayland window learns neither its place nor the desktop's free area, and its
    // size is kept by its own frame there: its page scrolls on X11 only.
    if (!OnWayland())
        new PageScroll(this);
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);
    SetWaylandFrame(this);

    connect(ui->BitBtn1, &QPushButton::clicked, this, [this] { Run(&TMain::BitBtn1Click); });
    connect(ui->BitBtn2, &QPushButton::clicked, this, [this] { Run(&TMain::BitBtn2Click); });
    connect(ui->BitBtn3, &QPushButton::clicked, this, [this] { Run(&TMain::BitBtn3Click); });
    connect(ui->BitBtn4, &QPushButton::clicked, this, [this] { Run(&TMain::BitBtn4Click); });
    connect(ui->BitBtn5, &QPushButton::clicked, this, [this] { Run(&TMain::BitBtn5Click); });
    connect(ui->Button1, &QPushButton::clicked, this, [this] { Run(&TMain::Button1Click); });
    connect(ui->Label12, &LinkLabel::clicked, this, [this] { Run(&TMain::Label12Click); });
    // Enter in a field does what its button beside it does.
    connect(ui->Edit5, &QLineEdit::returnPressed, ui->BitBtn5, &QPushButton::click);
    connect(ui->MaskEdit1, &QLineEdit::returnPressed, ui->BitBtn4, &QPushButton::click);

    // No element is named to take the focus first: the first tab stop takes it.
    ui->Memo5->setFocus();

    Run(&TMain::FormCreate);
    creating_ = false;
}

TMain::~TMain() = default;

void TMain::Run(void (TMain::*handler)())
{
    try {
        (this->*handler)();
    } catch (const std::exception& error) {
        ShowMessage(Text(error.what()), MessageKind::Error);
    }
    if (closeRequested_ && !creating_)
        close();
}

void TMain::RequestClose()
{
    if (creating_) {
        hide();
        return;
    }
    closeRequested_ = true;
}

void TMain::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Still unmapped here, so the window manager reads the frame from the start.
    SetFixedDialogFrame(this);
    if (!shown_) {
        shown_ = true;
        Centre();
        // Without a window manager nobody else would give the new window the focus.
        activateWindow();
    }
}

void TMain::Centre()
{
    // Centred on the primary screen by the window's outer size, frame included. The
    // frame is asked of the window system each time (the widget's own idea of it may
    // lag behind what the window manager has just said).
    QMargins frame = windowHandle() ? windowHandle()->frameMargins() : QMargins();
    // Before the window is mapped, and under some window managers for a while after,
    // only the window manager's own word tells the frame.
    if (frame.isNull())
        frame = FrameExtents(this);
    const QSize outer = size().grownBy(frame);
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    const QPoint corner(screen.x() + std::max(0, (screen.width() - outer.width()) / 2),
                        screen.y() + std::max(0, (screen.height() - outer.height()) / 2));
    // Clear of the desktop's panels, where the window fits beside them.
    const QPoint free = PageScroll::Inside(corner, outer, QGuiApplication::primaryScreen()->availableGeometry());
    setGeometry(QRect(free + QPoint(frame.left(), frame.top()), size()));
}

void TMain::KeepFixedSoon()
{
    // Not inside the event that told of it: the window system is still busy with it.
    QMetaObject::invokeMethod(this, &TMain::KeepFixed, Qt::QueuedConnection);
}

void TMain::KeepFixed()
{
    // Out of a maximised or full-screen state the window manager brings the window back
    // where it was; a window it merely resized goes back by itself.
    if (windowState() & kStretched) {
        setWindowState(windowState() & ~kStretched);
        // A Wayland compositor gives the size back as it confirms the state: a window
        // that shrank before then would not fill a maximised one's space, and the
        // compositor would end the connection. Should it never give it back, the window
        // takes it itself.
        if (OnWayland()) {
            awaitingCompositor_ = true;
            QTimer::singleShot(1000, this, [this] {
                awaitingCompositor_ = false;
                KeepFixed();
            });
        }
    } else if (size() != minimumSize() && !awaitingCompositor_) {
        LeaveStretchedStates(this);
        setGeometry(QRect(place_, minimumSize()));
    }
}

void TMain::moveEvent(QMoveEvent* event)
{
    QWidget::moveEvent(event);
    if ((size() == minimumSize() || screen() != placeScreen_) && !(windowState() & kStretched)) {
        place_ = geometry().topLeft();
        placeScreen_ = screen();
    }
}

void TMain::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if (size() == minimumSize())
        awaitingCompositor_ = false;
    if (shown_ && size() != minimumSize())
        KeepFixedSoon();
}

void TMain::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::WindowStateChange && (windowState() & kStretched))
        KeepFixedSoon();
    if (event->type() == QEvent::ActivationChange && isActiveWindow() && !activated_) {
        // Once only: closing a message box gives the focus back without a new activation.
        activated_ = true;
        // The frame a window manager puts around the window is known only now.
        Centre();
        QMetaObject::invokeMethod(this, [this] { Run(&TMain::FormActivate); }, Qt::QueuedConnection);
    }
}

void TMain::FormCreate()
{
    FCloseOnActivate = false;
    const std::string today = DateToStr(Today());
    if (!IsOfTheYear(today)) {
        ShowMessage(Utf8(kNotTheYearText));
        FCloseOnActivate = true;
        RequestClose();
    }
    ShowDate(today);
}

void TMain::FormActivate()
{
    if (FCloseOnActivate)
        RequestClose();
    if (!FileExists(kDataFileName)) {
        ShowMessage(Utf8(kDataFileMissingText));
        RequestClose();
    }
}

void TMain::ShowDate(const std::string& date)
{
    for (Memo* pane : {ui->Memo1, ui->Memo2, ui->Memo3, ui->Memo4, ui->Memo5, ui->Memo6})
        pane->clear();

    if (!IsOfTheYear(date)) {
        ShowMessage(Utf8(kNotTheYearText));
        RequestClose();
    }
    // A date text that is no date stops the page at the part it cannot give; the parts
    // before it are shown all the same.
    PageHeading heading;
    try {
        FillHeading(date, heading);
    } catch (const ConversionError&) {
        ShowHeading(heading);
        throw;
    }
    ShowHeading(heading);

    FDay = DayOf(date);
    FMonth = MonthOf(date);
    const DayPage page = ScanDay(kDataFileName, FDay, FMonth, kPaneLimits);
    if (!page.found) {
        ThrowStop(page, kDataFileName);
        ShowMessage(Utf8(kDayNotDescribedText));
        FShownDate = date;
        return;
    }
    const auto fill = [](Memo* pane, const std::vector<std::string>& lines, const LeftOut& leftOut) {
        pane->AddLines(Texts(lines));
        if (leftOut.Any())
            pane->AddLine(LeftOutText(leftOut));
    };
    fill(ui->Memo6, page.celebrations, page.celebrationsLeftOut);
    fill(ui->Memo5, page.nameDays, page.nameDaysLeftOut);
    fill(ui->Memo1, page.humour, page.humourLeftOut);
    fill(ui->Memo2, page.technology, page.technologyLeftOut);
    if (page.sun) {
        ui->Label7->setText(Text(page.sun->sunrise));
        ui->Label9->setText(Text(page.sun->sunset));
        ui->Label11->setText(Text(page.sun->length));
        for (QLabel* label : {ui->Label7, ui->Label9, ui->Label11})
            label->adjustSize();
    }
    if (page.recordRead) {
        FShownDate = date;
        fill(ui->Memo3, page.notes, page.notesLeftOut);
    }
    // What stopped the reading goes to the error box once the page shows what was read.
    ThrowStop(page, kDataFileName);
}

void TMain::ShowHeading(const PageHeading& heading)
{
    ui->Panel7->setText(Text(heading.year));
    ui->Panel2->setText(Text(heading.day));
    if (heading.month.empty())
        return;
    ui->Panel3->setText(Utf8(heading.month));
    if (heading.weekday.empty())
        return;
    ui->Panel1->setText(Utf8(heading.weekday));
    ui->Panel1->setFontColor(heading.weekdayRed ? looks::kRed : looks::kBlack);
    ui->Panel2->setFontColor(heading.dayRed ? looks::kRed : looks::kBlack);
}

void TMain::TurnPage(int days)
{
    const std::string joined = FDay + "." + FMonth + "." + std::string(YearOf(FShownDate));
    ShowDate(DateToStr(AddDays(StrToDate(joined), days)));
}

void TMain::BitBtn2Click()
{
    TurnPage(-1);
}

void TMain::BitBtn3Click()
{
    TurnPage(+1);
}

std::string TMain::Entry() const
{
    return Bytes(ui->MaskEdit1->Value());
}

bool TMain::EntryIsComplete(const std::string& entry, const QString& message)
{
    if (tervalia::EntryIsComplete(entry))
        return true;
    ShowMessage(message);
    ui->MaskEdit1->setFocus();
    return false;
}

bool TMain::EntryIsADate(const std::string& entry, const QString& message)
{
    if (tervalia::EntryIsADate(entry))
        return true;
    ShowMessage(message);
    ui->MaskEdit1->Clear();
    ui->MaskEdit1->setFocus();
    return false;
}

void TMain::BitBtn4Click()
{
    const std::string entry = Entry();
    if (!EntryIsComplete(entry, QStringLiteral("Не введёна дата !")) ||
        !EntryIsADate(entry, QStringLiteral("Неверно задана дата !")))
        return;
    ShowDate(Trimmed(Entry()) + "." + std::string(record::kYearText));
}

void TMain::BitBtn1Click()
{
    const std::string entry = Entry();
    const QString note = ui->Memo4->Text();
    // Only codes below 33 count as blank, and they read the same in any encoding.
    const NoteProblem problem = CheckNote(entry, note.toUtf8().toStdString());
    if (problem != NoteProblem::None) {
        ShowMessage(Utf8(NoteProblemText(problem)));
        if (problem == NoteProblem::BadDate)
            ui->MaskEdit1->Clear();
        if (problem == NoteProblem::NoText)
            ui->Memo4->setFocus();
        else
            ui->MaskEdit1->setFocus();
        return;
    }
    const std::optional<std::string> noteBytes = cp1251::FromUnicode(note);
    if (!noteBytes) {
        ShowMessage(Utf8(kNoteNotInCp1251Text));
        return;
    }
    if (const std::error_code error = AppendDataLine(kDataFileName, ComposeNoteLine(entry, *noteBytes))) {
        ShowMessage(Utf8(NoteNotWrittenText(error, kDataFileName)));
        return;
    }
    ShowMessage(Utf8(kNoteWrittenText));
}

void TMain::BitBtn5Click()
{
    SeekText(Trimmed(Bytes(ui->Edit5->text())));
}

void TMain::SeekText(const std::string& fragment)
{
    const std::string year(YearOf(FShownDate));
    const SearchResult result = ScanSearch(kDataFileName, fragment, year);
    ThrowStop(result, kDataFileName);
    if (!result.hit) {
        ShowMessage(Utf8(kFragmentNotFoundText));
        return;
    }
    ShowDate(DateToStr(StrToDate(result.hit->day + "." + result.hit->month + "." + year)));
}

void TMain::Button1Click()
{
    const ConvertReport report = ConvertFile(kSourceFileName, kOutputFileName);
    const QString output = QString::fromLatin1(kOutputFileName);
    if (report.Ok())
        ShowMessage(QStringLiteral("Файл записан!"));
    else if (report.output)
        ShowMessage(QStringLiteral("Файл не записан: %1!").arg(Failure(report.output, kOutputFileName)));
    else if (report.lines == 0)
        ShowMessage(QStringLiteral("Файл %1 записан пустым: %2!").arg(output, Failure(report.source, kSourceFileName)));
    else
        ShowMessage(QStringLiteral("Файл %1 записан не полностью: %2!").arg(output, Failure(report.source, kSourceFileName)));
}

void TMain::Label12Click()
{
    // Until the calendar has a site of its own, the link opens the guide that comes with
    // it, found beside the program like the pristine calendar. main()'s Browser takes it
    // from here.
    QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromStdString(InstalledFile("guide.html"))));
}

#include "Unit1.h"

#include "Banner.h"
#include "PathBox.h"
#include "ProgressBarAdapter.h"
#include "installer/IoError.h"
#include "installer/Launch.h"
#include "installer/MapList.h"
#include "installer/MissionInstall.h"
#include "installer/State.h"
#include "installer/finding/Finders.h"
#include "ui/common/Layout.h"
#include "ui/common/WindowRules.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QFile>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMetaObject>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>

#include <vector>

namespace {

QString FromBytes(const std::string& bytes) {
    return QString::fromLocal8Bit(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

// The file system's name for the dialog's path. A name whose bytes are not UTF-8 reaches Qt as
// U+FFFD, which cannot be turned back: such a path would name another file, or none.
std::string FileSystemPath(const QString& chosen) {
    const QByteArray bytes = QFile::encodeName(chosen);
    if (chosen.contains(QChar::ReplacementCharacter))
        throw installer::InstallError("Tamarvell cannot use \"" + bytes.toStdString() +
                                      "\": a name in it is not UTF-8 text, which the open "
                                      "dialog cannot pass on unchanged");
    return bytes.toStdString();
}

// Arial, or where the system has none the first font made with its metrics that it has, in
// fontconfig's order of preference: what fontconfig would put in its place, without the search
// for a stand-in that a family the system lacks costs. None of them: fontconfig chooses.
QString LaunchFontFamily() {
    const QStringList installed = QFontDatabase::families();
    for (const char* family : {"Arial", "Arimo", "Liberation Sans", "Albany", "Albany AMT"}) {
        if (installed.contains(QLatin1String(family), Qt::CaseInsensitive))
            return QString::fromLatin1(family);
    }
    return QStringLiteral("Arial");
}

} // namespace

TForm1::TForm1(QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint) {
    Q_INIT_RESOURCE(tamarvell);
    setWindowTitle(ui::kWindowCaption);
    setWindowIcon(ui::qt::WindowIcon());
    CreateControls();
    Layout();
    ConnectHandlers();
    CentreOnDesktop();
    Dispatch([this] { FormCreate(); });
}

TForm1::~TForm1() {
    // The drop-down reads the map entries, members that go before Qt deletes the controls: a
    // window that goes while shown takes the focus from the field, which then looks up its
    // text among them. So it goes first, and without this window's filter, which would
    // otherwise see the events of its deletion.
    C1->lineEdit()->removeEventFilter(this);
    C1->removeEventFilter(this);
    delete C1;
}

int TForm1::Scaled(int designPixels) const {
    return ui::Scaled(designPixels, textHeight_);
}

// Event handlers

void TForm1::B1Click() {
    ui::qt::TProgressBarAdapter bar(*PB);
    installer::Make(ui::SelectedEntry(ReadEntries(), C1->currentIndex()), bar);
}

void TForm1::LClick() {
    const QByteArray shown = QFile::encodeName(new_->toPlainText());
    installer::Launch(ui::LaunchPath(shown.toStdString(), chosenShown_, chosen_),
                      reinterpret_cast<void*>(winId()));
}

void TForm1::Button1Click() {
    // The copies are found afresh each time: a game may have been installed meanwhile.
    ui::qt::OpenDialogRequest request = D1;
    const std::vector<installer::TFoundCopy> copies =
        installer::FindCopiesWithin(ui::kCopySearchLimit);
    request.places = ui::qt::PlacesOf(copies);
    if (const auto start = ui::FoundCopyStart(copies, installer::State().GameChosen)) {
        request.initialDir = QFile::decodeName(QByteArray::fromStdString(start->folder));
        request.fileName = QFile::decodeName(QByteArray::fromStdString(start->fileName));
    }
    const std::optional<QString> chosen = ui::qt::ShowOpenDialog(this, request);
    if (!chosen)
        return;
    // The installer takes the path first: if it refuses it, the window stays as it was.
    const std::string path = FileSystemPath(*chosen);
    installer::ChooseGame(path);
    chosen_ = path;
    D1.fileName = *chosen;
    new_->setPlainText(*chosen);
    chosenShown_ = QFile::encodeName(new_->toPlainText()).toStdString();
    C1->setCurrentIndex(ui::FirstEntry(static_cast<std::size_t>(C1->count())));
    for (const std::string_view name : ui::kEnabledByBrowse)
        ui::ControlNamed(Controls(), name)->setEnabled(true);
}

void TForm1::FormCreate() {
    // The drop-down takes the entries in one go, also those read before a failure.
    const ui::qt::TDropDownFilling filling(*C1, *maps_);
    installer::LoadMapList([this](const std::string& entry) { entries_.Add(entry); });
}

void TForm1::FormActivate() {
    // The prompt first: where the reset fails, the window still asks for the game.
    new_->setPlainText(ui::kPathPrompt);
    installer::ActivationReset();
    D1.initialDir = QFile::decodeName(QByteArray::fromStdString(installer::State().HomeDir));
}

void TForm1::Button2Click() {
    ui::qt::TProgressBarAdapter bar(*PB1);
    installer::Restore(bar);
}

void TForm1::C1KeyDown(int) {
    GuardC1();
}

void TForm1::C1KeyPress(QChar) {
    GuardC1();
}

void TForm1::C1KeyUp(int) {
    GuardC1();
}

// The drop-down's guard: an entry is selected when there is one, and the field shows it.
void TForm1::GuardC1() {
    QLineEdit* field = C1->lineEdit();
    const ui::GuardOutcome outcome =
        ui::GuardDropDown(ShownEntries(), C1->currentIndex(), field->text().toStdString());
    if (outcome.select != C1->currentIndex())
        C1->setCurrentIndex(outcome.select);
    // Selecting may have put the entry's text in the field already.
    if (outcome.replaceField) {
        const QString text = QString::fromStdString(*outcome.replaceField);
        if (field->text() != text)
            field->setText(text);
    }
}

// After an edit of the field no entry is selected, and the field keeps its text and caret;
// leaving the entry would empty it in Qt.
void TForm1::DeselectC1() {
    QLineEdit* field = C1->lineEdit();
    const QString text = field->text();
    const int caret = field->cursorPosition();
    C1->setCurrentIndex(-1);
    field->setText(text);
    field->setCursorPosition(caret);
}

// The drop-down's auto-complete: a typed character that begins some entry selects the first
// such entry, highlights its rest and is consumed. Qt's own completer is off.
bool TForm1::AutoCompleteC1(const QString& typed) {
    const QList<uint> characters = typed.toUcs4();
    if (characters.size() != 1 || !ui::Completes(characters.front()))
        return false;
    QLineEdit* field = C1->lineEdit();
    const QString text = field->text();
    const int highlightStart = field->hasSelectedText() ? field->selectionStart() : 0;
    const std::optional<ui::Completion> completion = ui::AutoComplete(
        ShownEntries(), text.toStdString(),
        static_cast<std::size_t>(text.left(highlightStart).toUtf8().size()),
        static_cast<std::size_t>(field->selectedText().toUtf8().size()), typed.toStdString());
    if (!completion)
        return false;
    C1->setCurrentIndex(completion->select);
    const std::string entry(entries_.Shown(static_cast<std::size_t>(completion->select)));
    const QString whole = QString::fromStdString(entry);
    if (field->text() != whole)
        field->setText(whole);
    const auto typedUpTo =
        static_cast<int>(QString::fromStdString(entry.substr(0, completion->typedUpTo)).size());
    field->setSelection(typedUpTo, static_cast<int>(whole.size()) - typedUpTo);
    return true;
}

bool TForm1::EditC1(QObject* watched, QKeyEvent* key) {
    // The drop-down's own keys move through the entries, which is no edit of the field.
    const int code = key->key();
    const bool moves = (key->modifiers() & Qt::AltModifier) != 0 || code == Qt::Key_Up ||
                       code == Qt::Key_Down || code == Qt::Key_PageUp || code == Qt::Key_PageDown ||
                       code == Qt::Key_F4;
    if (moves)
        return false;
    const QString before = C1->lineEdit()->text();
    watched->event(key);
    if (ui::EditDeselects(before.toStdString(), C1->lineEdit()->text().toStdString(), false))
        DeselectC1();
    return true;
}

ui::EntryTexts TForm1::ReadEntries() const {
    return {entries_.size(), [this](std::size_t i) { return entries_.Read(i); }};
}

ui::EntryTexts TForm1::ShownEntries() const {
    return {entries_.size(), [this](std::size_t i) { return entries_.Shown(i); }};
}

// The window

// C1's keys, each to its handler, then to the drop-down's own behaviour.
bool TForm1::eventFilter(QObject* watched, QEvent* event) {
    if (watched != C1 && watched != C1->lineEdit())
        return QWidget::eventFilter(watched, event);
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        Dispatch([this, key] { C1KeyDown(key->key()); });
        const bool plain = (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) == 0;
        if (key->key() == Qt::Key_Backspace && plain) {
            Dispatch([this] { C1KeyPress(QChar('\b')); });
            const QString before = C1->lineEdit()->text();
            if (!before.isEmpty())
                C1->lineEdit()->backspace();
            if (ui::EditDeselects(before.toStdString(), C1->lineEdit()->text().toStdString(), true))
                DeselectC1();
            return true;
        }
        const QString typed = key->text();
        if (!typed.isEmpty()) {
            Dispatch([this, &typed] { C1KeyPress(typed.front()); });
            if (plain && AutoCompleteC1(typed))
                return true;
        }
        return EditC1(watched, key);
    }
    if (event->type() == QEvent::KeyRelease) {
        const auto* key = static_cast<QKeyEvent*>(event);
        Dispatch([this, key] { C1KeyUp(key->key()); });
    }
    return QWidget::eventFilter(watched, event);
}

void TForm1::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Qt sends this before the window reaches the screen: the activation (laying out the
    // prompt) comes once it is there, before anything else the event loop has to do, so
    // before the first drawing and any input.
    QMetaObject::invokeMethod(this, &TForm1::ActivateOnce, Qt::QueuedConnection);
}

void TForm1::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        ActivateOnce();
}

void TForm1::ActivateOnce() {
    // Returning from a dialog or another program activates the window again; the reset is
    // for the start only.
    if (activated_)
        return;
    activated_ = true;
    Dispatch([this] { FormActivate(); });
}

template <class Handler> void TForm1::Dispatch(Handler&& handler) {
    ui::RunHandler(handler, [this](const std::string& what) { ShowError(what); });
}

void TForm1::ShowError(const std::string& what) {
    const QString title = QString::fromStdString(ui::ApplicationTitle(
        QFile::encodeName(QCoreApplication::applicationFilePath()).toStdString()));
    ui::qt::ShowErrorBox(isVisible() ? this : nullptr,
                         {title, FromBytes(what), QMessageBox::Critical});
}

// Making the window

void TForm1::CreateControls() {
    // Created in tab order, so the focus chain is the layout's.
    B1 = new QPushButton(ui::kMakeCaption, this);
    B1->setEnabled(false);

    new_ = new ui::qt::TOneLineBox(this);
    new_->setReadOnly(true);
    new_->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    new_->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    new_->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    new_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    new_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    new_->setTabChangesFocus(true);
    new_->document()->setDocumentMargin(2);

    Button1 = new QPushButton(ui::kBrowseCaption, this);

    L = new QPushButton(ui::kLaunchCaption, this);
    L->setEnabled(false);

    C1 = new QComboBox(this);
    // Sized first: an editable drop-down without a size would measure itself to find one.
    // Layout gives it the size of the window's text.
    C1->resize(ui::PlaceOf("C1").width, ui::PlaceOf("C1").height);
    C1->setEditable(true);
    // Auto-complete is the window's own (see AutoCompleteC1), so Qt's completer goes.
    C1->setCompleter(nullptr);
    C1->setInsertPolicy(QComboBox::NoInsert);
    // An editable drop-down never shows its placeholder, but with one Qt leaves the rows, when
    // they arrive, without selecting the first: its text would be laid out in the field, before
    // the window is shown, only to be taken away (no entry is selected at the start).
    C1->setPlaceholderText(QStringLiteral(" "));
    C1->setMaxVisibleItems(ui::kDropDownRows);
    maps_ = new ui::qt::TMapListModel(entries_, C1);
    C1->setModel(maps_);
    // Rows of one height: the opened list then lays out the rows it shows, not all of them.
    if (auto* rows = qobject_cast<QListView*>(C1->view()))
        rows->setUniformItemSizes(true);
    C1->setEnabled(false);
    C1->installEventFilter(this);
    C1->lineEdit()->installEventFilter(this);

    Button2 = new QPushButton(ui::kRestoreCaption, this);
    Button2->setEnabled(false);

    for (QProgressBar** bar : {&PB, &PB1}) {
        *bar = new QProgressBar(this);
        (*bar)->setRange(0, 100);
        (*bar)->setValue(0);
        (*bar)->setTextVisible(false);
        (*bar)->setFocusPolicy(Qt::NoFocus);
    }

    I = new QLabel(this);
    I->setPixmap(ui::qt::Banner());
    // The slot grows with the font; the picture keeps its pixels and sits in the middle.
    I->setAlignment(Qt::AlignCenter);

    for (const ui::Placed<QWidget*>& placed : Controls())
        placed.control->setObjectName(QString::fromUtf8(placed.place.name));

    setTabOrder(B1, new_);
    setTabOrder(new_, Button1);
    setTabOrder(Button1, L);
    setTabOrder(L, C1);
    setTabOrder(C1, Button2);
    new_->setFocus();

    D1.filter = QString("%1 (%2)").arg(ui::kFilterDescription, ui::kFilterPattern);
}

// The text is measured once the controls are made: meanwhile the start-up may have read the
// fonts (main.cpp).
void TForm1::Layout() {
    textHeight_ = QFontMetrics(font()).height();
    QFont launchFont(LaunchFontFamily());
    launchFont.setPixelSize(Scaled(ui::kLaunchFontHeight));
    launchFont.setBold(true);
    L->setFont(launchFont);
    setFixedSize(Scaled(ui::kClientWidth), Scaled(ui::kClientHeight));
    for (const auto& [control, at] : Controls())
        control->setGeometry(Scaled(at.left), Scaled(at.top), Scaled(at.width), Scaled(at.height));
    // The path box fits its one line to the height it now has.
    new_->ShowOneLine();
}

void TForm1::ConnectHandlers() {
    connect(B1, &QPushButton::clicked, this, [this] { Dispatch([this] { B1Click(); }); });
    connect(L, &QPushButton::clicked, this, [this] { Dispatch([this] { LClick(); }); });
    connect(Button1, &QPushButton::clicked, this, [this] { Dispatch([this] { Button1Click(); }); });
    connect(Button2, &QPushButton::clicked, this, [this] { Dispatch([this] { Button2Click(); }); });
}

void TForm1::CentreOnDesktop() {
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect desktop = screen->virtualGeometry();
        const ui::ScreenPoint at = ui::CentredOnDesktop(
            {desktop.left(), desktop.top(), desktop.width(), desktop.height()}, width(), height());
        move(at.left, at.top);
    }
}

std::array<ui::Placed<QWidget*>, 9> TForm1::Controls() const {
    // In the layout's order: I, B1, new, Button1, L, C1, Button2, PB, PB1.
    return ui::PlacedControls<QWidget*>({I, B1, new_, Button1, L, C1, Button2, PB, PB1});
}

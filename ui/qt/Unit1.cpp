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
#include <QFontMetrics>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>

#include <algorithm>
#include <chrono>

namespace {

// How long Browse waits for the finders; a disk that does not answer costs no more.
constexpr std::chrono::milliseconds kCopySearchLimit{1000};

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

} // namespace

TForm1::TForm1(QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint),
      textHeight_(QFontMetrics(font()).height()) {
    Q_INIT_RESOURCE(tamarvell);
    setWindowTitle(ui::kWindowCaption);
    setWindowIcon(QIcon(":/tamarvell.png"));
    setFixedSize(Scaled(ui::kClientWidth), Scaled(ui::kClientHeight));

    const auto place = [this](QWidget* control, const char* name) {
        const ui::ControlPlace& at = ui::PlaceOf(name);
        control->setObjectName(name);
        control->setGeometry(Scaled(at.left), Scaled(at.top), Scaled(at.width), Scaled(at.height));
    };
    // Created in tab order, so the focus chain is the layout's.
    B1 = new QPushButton(ui::kMakeCaption, this);
    place(B1, "B1");
    B1->setEnabled(false);

    auto* pathBox = new ui::qt::TOneLineBox(this);
    new_ = pathBox;
    place(new_, "new");
    new_->setReadOnly(true);
    new_->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    new_->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    new_->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    new_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    new_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    new_->setTabChangesFocus(true);
    new_->document()->setDocumentMargin(2);
    pathBox->ShowOneLine();

    Button1 = new QPushButton(ui::kBrowseCaption, this);
    place(Button1, "Button1");

    L = new QPushButton(ui::kLaunchCaption, this);
    place(L, "L");
    QFont launchFont("Arial");
    launchFont.setPixelSize(Scaled(ui::kLaunchFontHeight));
    launchFont.setBold(true);
    L->setFont(launchFont);
    L->setEnabled(false);

    C1 = new QComboBox(this);
    place(C1, "C1");
    C1->setEditable(true);
    // Auto-complete is the window's own (see AutoCompleteC1), so Qt's completer goes.
    C1->setCompleter(nullptr);
    C1->setInsertPolicy(QComboBox::NoInsert);
    C1->setMaxVisibleItems(ui::kDropDownRows);
    C1->setEnabled(false);
    C1->installEventFilter(this);
    C1->lineEdit()->installEventFilter(this);

    Button2 = new QPushButton(ui::kRestoreCaption, this);
    place(Button2, "Button2");
    Button2->setEnabled(false);

    for (QProgressBar** bar : {&PB, &PB1}) {
        *bar = new QProgressBar(this);
        (*bar)->setRange(0, 100);
        (*bar)->setValue(0);
        (*bar)->setTextVisible(false);
        (*bar)->setFocusPolicy(Qt::NoFocus);
    }
    place(PB, "PB");
    place(PB1, "PB1");

    I = new QLabel(this);
    place(I, "I");
    I->setPixmap(ui::qt::Banner());
    // The slot grows with the font; the picture keeps its pixels and sits in the middle.
    I->setAlignment(Qt::AlignCenter);

    setTabOrder(B1, new_);
    setTabOrder(new_, Button1);
    setTabOrder(Button1, L);
    setTabOrder(L, C1);
    setTabOrder(C1, Button2);
    new_->setFocus();

    D1.filter = QString("%1 (%2)").arg(ui::kFilterDescription, ui::kFilterPattern);

    connect(B1, &QPushButton::clicked, this, [this] { Dispatch([this] { B1Click(); }); });
    connect(L, &QPushButton::clicked, this, [this] { Dispatch([this] { LClick(); }); });
    connect(Button1, &QPushButton::clicked, this, [this] { Dispatch([this] { Button1Click(); }); });
    connect(Button2, &QPushButton::clicked, this, [this] { Dispatch([this] { Button2Click(); }); });

    // Centred on the whole desktop, never off its top-left corner.
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect desktop = screen->virtualGeometry();
        move(desktop.left() + std::max(0, (desktop.width() - width()) / 2),
             desktop.top() + std::max(0, (desktop.height() - height()) / 2));
    }

    Dispatch([this] { FormCreate(); });
}

int TForm1::Scaled(int designPixels) const {
    return ui::Scaled(designPixels, textHeight_);
}

template <class Handler> void TForm1::Dispatch(Handler&& handler) {
    ui::RunHandler(handler, [this](const std::string& what) { ShowError(what); });
}

void TForm1::ShowError(const std::string& what) {
    const QString title = QString::fromStdString(ui::ApplicationTitle(
        QFile::encodeName(QCoreApplication::applicationFilePath()).toStdString()));
    ui::qt::ShowErrorBox(isVisible() ? this : nullptr,
                         {title, FromBytes(ui::ErrorBoxText(what)), QMessageBox::Critical});
}

void TForm1::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    ActivateOnce();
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

std::optional<std::string> TForm1::SelectedEntry() const {
    const int selected = C1->currentIndex();
    if (selected < 0 || static_cast<std::size_t>(selected) >= entries_.size())
        return std::nullopt;
    return entries_[static_cast<std::size_t>(selected)];
}

void TForm1::B1Click() {
    ui::qt::TProgressBarAdapter bar(*PB);
    installer::Make(SelectedEntry(), bar);
}

void TForm1::LClick() {
    installer::Launch(chosen_, reinterpret_cast<void*>(winId()));
}

void TForm1::Button1Click() {
    // The copies are found afresh each time: a game may have been installed meanwhile.
    ui::qt::OpenDialogRequest request = D1;
    request.places = ui::qt::PlacesOf(installer::FindCopiesWithin(kCopySearchLimit));
    const std::optional<QString> chosen = ui::qt::ShowOpenDialog(this, request);
    if (!chosen)
        return;
    // The installer takes the path first: if it refuses it, the window stays as it was.
    const std::string path = FileSystemPath(*chosen);
    installer::ChooseGame(path);
    chosen_ = path;
    new_->setPlainText(*chosen);
    D1.fileName = *chosen;
    if (C1->count() > 0)
        C1->setCurrentIndex(0);
    for (QWidget* control :
         {static_cast<QWidget*>(B1), static_cast<QWidget*>(Button2), static_cast<QWidget*>(L),
          static_cast<QWidget*>(new_), static_cast<QWidget*>(C1)})
        control->setEnabled(true);
}

void TForm1::FormCreate() {
    installer::LoadMapList([this](const std::string& entry) {
        entries_.push_back(entry);
        const QString shown = FromBytes(entry);
        shown_.push_back(shown.toStdString());
        C1->addItem(shown);
        // A combo box selects its first item by itself; the list starts with none selected.
        if (C1->count() == 1)
            C1->setCurrentIndex(-1);
    });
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

void TForm1::GuardC1() {
    QLineEdit* field = C1->lineEdit();
    const ui::GuardOutcome outcome =
        ui::GuardDropDown(shown_, C1->currentIndex(), field->text().toStdString());
    if (outcome.select != C1->currentIndex())
        C1->setCurrentIndex(outcome.select);
    // Selecting may have put the entry's text in the field already.
    if (outcome.replaceField) {
        const QString text = QString::fromStdString(*outcome.replaceField);
        if (field->text() != text)
            field->setText(text);
    }
}

bool TForm1::AutoCompleteC1(char typed) {
    QLineEdit* field = C1->lineEdit();
    const QString text = field->text();
    const int highlightStart = field->hasSelectedText() ? field->selectionStart() : 0;
    const std::optional<ui::Completion> completion =
        ui::AutoComplete(shown_, text.toStdString(),
                         static_cast<std::size_t>(text.left(highlightStart).toUtf8().size()),
                         static_cast<std::size_t>(field->selectedText().toUtf8().size()), typed);
    if (!completion)
        return false;
    C1->setCurrentIndex(completion->select);
    const std::string& entry = shown_[static_cast<std::size_t>(completion->select)];
    const QString whole = QString::fromStdString(entry);
    if (field->text() != whole)
        field->setText(whole);
    const auto typedUpTo =
        static_cast<int>(QString::fromStdString(entry.substr(0, completion->typedUpTo)).size());
    field->setSelection(typedUpTo, static_cast<int>(whole.size()) - typedUpTo);
    return true;
}

void TForm1::BackspaceC1() {
    QLineEdit* field = C1->lineEdit();
    if (field->text().isEmpty())
        return;
    field->backspace();
    // Leaving the entry keeps what the field now shows; Qt would empty it.
    const QString text = field->text();
    const int caret = field->cursorPosition();
    C1->setCurrentIndex(-1);
    field->setText(text);
    field->setCursorPosition(caret);
}

bool TForm1::eventFilter(QObject* watched, QEvent* event) {
    if (watched != C1 && watched != C1->lineEdit())
        return QWidget::eventFilter(watched, event);
    if (event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        Dispatch([this, key] { C1KeyDown(key->key()); });
        const bool plain = (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) == 0;
        if (key->key() == Qt::Key_Backspace && plain) {
            Dispatch([this] { C1KeyPress(QChar('\b')); });
            BackspaceC1();
            return true;
        }
        const QString typed = key->text();
        if (typed.isEmpty())
            return false;
        Dispatch([this, &typed] { C1KeyPress(typed.front()); });
        const char16_t c = typed.front().unicode();
        return typed.size() == 1 && plain && c >= 0x20 && c < 0x7f &&
               AutoCompleteC1(static_cast<char>(c));
    }
    if (event->type() == QEvent::KeyRelease) {
        const auto* key = static_cast<QKeyEvent*>(event);
        Dispatch([this, key] { C1KeyUp(key->key()); });
    }
    return QWidget::eventFilter(watched, event);
}

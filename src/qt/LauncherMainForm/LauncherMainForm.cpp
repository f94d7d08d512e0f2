#include "LauncherMainForm.h"
#include "ui_LauncherMainForm.h"

#include "Accessibility.h"
#include "CoverPicture.h"
#include "Fonts.h"
#include "IniEditForm.h"
#include "LaunchCommands.h"
#include "LauncherApplication.h"
#include "Marquee.h"
#include "MessageBoxes.h"
#include "QtText.h"
#include "ScreenPlace.h"
#include "SystemMove.h"
#include "WindowShape.h"

#include <QTimer>
#include <QWindow>

#include <chrono>
#include <utility>

// The pictures are compiled into the forms library; a static library must register them itself.
static void registerPictures()
{
    Q_INIT_RESOURCE(launcher);
}

namespace {

// The colour of the skin that is cut out of the window: pure green.
constexpr quint32 skinKeyColour = 0x00FF00;

void setTextColour(QWidget* widget, const QColor& colour)
{
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, colour);
    widget->setPalette(palette);
}

void setFaceColour(QWidget* widget, const QColor& colour)
{
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Window, colour);
    widget->setPalette(palette);
}

// The grey of inactive captions in the classic desktop colours: the title's shadow and the frame
// of the title strip.
const QColor inactiveCaption(128, 128, 128);

} // namespace

TForm1::TForm1(QWidget* parent)
    : QWidget(parent, Qt::FramelessWindowHint), ui(std::make_unique<Ui::TForm1>()),
      Timer1(new QTimer(this))
{
    registerPictures();
    installAccessibleInterfaces();
    // The window paints nothing of its own background: where the skin is transparent (its key
    // colour, the two columns beyond it), what lies below shows. Without this a compositor
    // (Wayland, or X11 with a compositing manager) draws those pixels, since it ignores the
    // shape when it paints; on X11 without a compositor the shape cuts the same pixels.
    setAttribute(Qt::WA_TranslucentBackground);
    ui->setupUi(this);
    setObjectName(QStringLiteral("Form1"));
    setFixedSize(582, 496);
    // The designed place, or the nearest one on a screen too small for it.
    move(placeOnScreen(size(), QPoint(200, 130)));
    Timer1->setObjectName(QStringLiteral("Timer1"));
    applyLook();
    applyAccessibility();

    connect(ui->CloseBtn, &QAbstractButton::clicked, this, guard(this, &TForm1::CloseBtnClick));
    connect(ui->PowerDVD, &QAbstractButton::clicked, this, guard(this, &TForm1::PowerDVDClick));
    connect(ui->GDivX, &QAbstractButton::clicked, this, guard(this, &TForm1::GDivXClick));
    connect(ui->WMP, &QAbstractButton::clicked, this, guard(this, &TForm1::WMPClick));
    connect(ui->SystemPack, &QAbstractButton::clicked, this, guard(this, &TForm1::SystemPackClick));
    connect(ui->IniEdit, &QAbstractButton::clicked, this, guard(this, &TForm1::BitBtn2Click));
    connect(ui->PlayBtn, &QAbstractButton::clicked, this, guard(this, &TForm1::PlayBtnClick));
    // A press on the ▶ that moves is a drag of the window, as anywhere else on the skin.
    connect(ui->PlayBtn, &HotSpotButton::dragStarted, this,
            [this](QPoint position) { startMove(ui->PlayBtn->mapTo(this, position)); });
    connect(ui->PlayBtn, &HotSpotButton::dragMoved, this, &TForm1::followDrag);
    connect(ui->PlayBtn, &HotSpotButton::dragEnded, this, [this] { endDrag(Qt::LeftButton); });
    connect(ui->Image2, &PictureBox::mousePressed, this, guard(this, &TForm1::Image2MouseDown));
    connect(ui->Image2, &PictureBox::mouseMoved, this, &TForm1::followDrag);
    connect(ui->Image2, &PictureBox::mouseReleased, this, &TForm1::endDrag);
    connect(Timer1, &QTimer::timeout, this, guard(this, &TForm1::Timer1Timer));

    applyShapes();
    LauncherApplication::guarded([this] { FormCreate(); });

    Timer1->start(Marquee::intervalMs);
}

TForm1::~TForm1() = default;

void TForm1::applyLook()
{
    setFaceColour(this, QColor(113, 113, 255));
    setFont(windowsFont(WindowsFont::MsSansSerif, 11));

    const QColor strip(187, 200, 198);
    setFaceColour(ui->Panel1, strip);
    setFaceColour(ui->Mask, strip);

    const QFont caption = windowsFont(WindowsFont::Terminal, 13);
    ui->Label1->setFont(caption);
    ui->Label2->setFont(caption);
    setTextColour(ui->Label1, Qt::gray);
    setTextColour(ui->Label2, palette().color(QPalette::WindowText));
    ui->Label2->adjustSize();

    const QFont title = windowsFont(WindowsFont::Terminal, 24, true);
    ui->FrameName->setFont(title);
    ui->FrameName_Shadow->setFont(title);
    setTextColour(ui->FrameName, Qt::black);
    setTextColour(ui->FrameName_Shadow, inactiveCaption);

    // What a screen reader says for the picture buttons, whose labels are only pictures.
    const std::pair<QWidget*, SpokenControl> spoken[] = {
        {ui->PowerDVD, SpokenControl::PowerDVD}, {ui->GDivX, SpokenControl::GDivX},
        {ui->WMP, SpokenControl::WMP},           {ui->SystemPack, SpokenControl::SystemPack},
        {ui->IniEdit, SpokenControl::IniEdit},   {ui->CloseBtn, SpokenControl::CloseBtn},
        {ui->PlayBtn, SpokenControl::PlayBtn},
    };
    for (const auto& [button, control] : spoken) {
        const SpokenName said = spokenName(control);
        button->setAccessibleName(toQString(said.name));
        button->setAccessibleDescription(toQString(said.description));
    }
}

void TForm1::applyAccessibility()
{
    // The grey copies only draw shadows, and the skin, its dark frame and the logo are
    // decoration: a screen reader reads the caption and the title once and skips the rest.
    for (QWidget* copy :
         {static_cast<QWidget*>(ui->Label1), static_cast<QWidget*>(ui->FrameName_Shadow),
          static_cast<QWidget*>(ui->Image2), static_cast<QWidget*>(ui->Shape1),
          static_cast<QWidget*>(ui->Image1)})
        hideFromAssistiveTechnology(copy);
    ui->Label2->setBuddy(ui->FrameName);
}

void TForm1::applyShapes()
{
    for (QWidget* button : {static_cast<QWidget*>(ui->PowerDVD), static_cast<QWidget*>(ui->GDivX),
                            static_cast<QWidget*>(ui->WMP), static_cast<QWidget*>(ui->SystemPack),
                            static_cast<QWidget*>(ui->IniEdit)}) {
        button->setMask(roundRectRegion(
            QRect(QPoint(1, 1), QPoint(button->width() - 1, button->height() - 1)), 31, 31));
    }
    const QImage picture = ui->Image2->picture().toImage();
    // The shape is taken in the window's own units: a twice-size skin (on a screen scaled by two)
    // has each pixel of the outline doubled, so every second pixel gives the same outline.
    QImage skin = picture;
    if (skin.devicePixelRatio() > 1.0)
        skin = skin.scaled(skin.deviceIndependentSize().toSize(), Qt::IgnoreAspectRatio,
                           Qt::FastTransformation);
    // No region leaves the window rectangular.
    if (const auto shape = RegionFromBitmap(skin, skinKeyColour, 0))
        setMask(*shape);
    // The key colour is never painted: a compositor shows what the window paints, not its shape.
    QImage keyed = keyColourToAlpha(picture, skinKeyColour, 0);
    if (!keyed.isNull())
        ui->Image2->setPicture(QPixmap::fromImage(std::move(keyed)));
}

void TForm1::FormCreate()
{
    FSession.load();
    showSettings();
    LoadCover(toQString(FSession.settings().coverPic));
}

void TForm1::showSettings()
{
    const LauncherSettings& settings = FSession.settings();
    const QString title = toQString(settings.frameName);
    // The labels keep their left positions; only their width follows the text.
    for (QLabel* label : {ui->FrameName, ui->FrameName_Shadow}) {
        label->setText(title);
        label->adjustSize();
    }
    setAccessibleName(toQString(FSession.windowName(toText(windowTitle()))));
    ui->Cover->setAccessibleName(toQString(FSession.coverName()));
    ui->PowerDVD->setEnabled(settings.powerDVD);
    ui->GDivX->setEnabled(settings.gDivX);
    ui->WMP->setEnabled(settings.wmp);
    // The ▶ plays as the first enabled player's button does, and says which one that is.
    const auto player = FSession.playAction();
    ui->PlayBtn->setEnabled(player.has_value());
    ui->PlayBtn->setAccessibleDescription(
        toQString(spokenName(SpokenControl::PlayBtn, player).description));
}

void TForm1::CloseBtnClick()
{
    close();
}

void TForm1::LoadCover(const QString& path)
{
    LauncherSettings settings = FSession.settings();
    settings.coverPic = toText(path);
    FSession.setSettings(settings);
    // No file at the path leaves the cover as it is; a file that cannot be shown raises.
    if (auto picture = readCoverPicture(toText(path)))
        ui->Cover->setJpeg(std::move(picture));
}

void TForm1::applySettings(const LauncherSettings& settings)
{
    FSession.setSettings(settings);
    showSettings();
}

void TForm1::PowerDVDClick()
{
    LaunchPlayer(laPowerDVD);
}

void TForm1::GDivXClick()
{
    LaunchPlayer(laGDivX);
}

void TForm1::WMPClick()
{
    LaunchPlayer(laWMP);
}

void TForm1::SystemPackClick()
{
    LaunchPlayer(laSystemPack);
}

void TForm1::LaunchPlayer(TLaunchAction action, bool playBar)
{
    const LaunchOutcome outcome =
        FSession.launch(action, std::chrono::steady_clock::now(), playBar);
    if (!outcome.message.empty())
        showPlainMessage(toQString(outcome.message));
}

void TForm1::PlayBtnClick()
{
    if (const auto player = FSession.playAction())
        LaunchPlayer(*player, true);
}

std::unique_ptr<TForm2> TForm1::makeEditor()
{
    return std::make_unique<TForm2>(this, FSession, [this](const LauncherSettings& saved) {
        showSettings();
        LoadCover(toQString(saved.coverPic));
    });
}

void TForm1::BitBtn2Click()
{
    makeEditor()->exec();
}

void TForm1::Image2MouseDown(Qt::MouseButton button, Qt::KeyboardModifiers, QPoint position)
{
    if (button != Qt::LeftButton)
        return;
    startMove(ui->Image2->mapTo(this, position));
}

void TForm1::startMove(QPoint windowPosition)
{
    // The window system moves the window as if its caption were dragged; where it cannot, the
    // window follows the mouse until the button is released.
    FSystemMove = windowHandle() && windowHandle()->startSystemMove();
    if (!FSystemMove)
        FDragOffset = windowPosition;
}

void TForm1::followDrag(QPoint globalPosition)
{
    if (FDragOffset)
        move(globalPosition - *FDragOffset);
}

void TForm1::endDrag(Qt::MouseButton button)
{
    if (button != Qt::LeftButton)
        return;
    FDragOffset.reset();
    // A window system that moves the window keeps the pointer, and the release never comes
    // here. It came: the press ended before the window system took the move (a quick tap), and
    // a move taken now would follow the pointer with no button held.
    if (std::exchange(FSystemMove, false))
        cancelSystemMove(windowHandle());
}

void TForm1::Timer1Timer()
{
    QLabel* title = ui->FrameName;
    QLabel* shadow = ui->FrameName_Shadow;
    const int left = Marquee::nextLeft(title->x(), title->width(), ui->Mask->width());
    title->move(left, title->y());
    shadow->move(left + Marquee::shadowOffset, shadow->y());
}

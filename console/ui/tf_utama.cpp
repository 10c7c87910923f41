// TF_Utama's controls in their design-time states: banner, the three pages, the menu, the hidden
// debug switch.
#include "console/ui/tf_utama.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QTextBrowser>
#include <QVBoxLayout>

#include "console/core/kmod.h"
#include "console/ui/pictures.h"
#include "console/ui/wrapped_label.h"

namespace console {
namespace {

// The fixed size that buildWindow gives the main window.
constexpr int kWindowWidth = 640;
constexpr int kWindowHeight = 480;

// A value broken between words only: an OS build such as "6.1.0-18-amd64" stays whole.
QLabel* valueLabel(const char* name, QWidget* parent) {
  // Shows "---" until start-up fills the label in.
  auto* label = new WrappedLabel(QStringLiteral("---"), parent);
  label->setObjectName(name);
  return label;
}

// A tile: icon and bold title on top, its content below.
QFrame* tile(const char* icon, const QString& title, QLayout* content, QWidget* parent) {
  auto* frame = new QFrame(parent);
  frame->setFrameShape(QFrame::StyledPanel);
  // The selector names QFrame#tile because QLabel is itself a QFrame. A plain QFrame selector
  // would also give this border to every caption and value label inside the tile.
  frame->setStyleSheet("QFrame#tile { border: 1px solid #D0D0D0; border-radius: 4px; background: white; }");
  frame->setObjectName("tile");
  auto* head = new QHBoxLayout;
  auto* picture = new QLabel(frame);
  picture->setPixmap(pictures::tileIcon(icon));
  auto* caption = new QLabel(title, frame);
  QFont bold = caption->font();
  bold.setBold(true);
  caption->setFont(bold);
  head->addWidget(picture);
  // Stretch 1 lets the caption take the width left over after the icon.
  head->addWidget(caption, 1);
  auto* layout = new QVBoxLayout(frame);
  layout->addLayout(head);
  // The frame's layout takes ownership of the content layout passed in.
  layout->addLayout(content);
  // The trailing stretch keeps the head and the content at the top when the grid makes a tile
  // taller.
  layout->addStretch(1);
  return frame;
}

QPushButton* button(const char* name, const QString& text, QWidget* parent) {
  auto* pushButton = new QPushButton(text, parent);
  pushButton->setObjectName(name);
  return pushButton;
}

}  // namespace

void TF_Utama::buildWindow() {
  setObjectName("F_Utama");
  setWindowTitle(QStringLiteral("Ovela Quill"));
  // Single fixed border with only the system menu and minimise (and the close box); a window
  // manager draws no other buttons.
  setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                 Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                 Qt::WindowCloseButtonHint);
  // With the fixed size and the fixed-size hint, the window cannot be resized.
  setFixedSize(kWindowWidth, kWindowHeight);
  setFont(QFont(QStringLiteral("DejaVu Sans"), 9));
  setAutoFillBackground(true);
  QPalette white = palette();
  white.setColor(QPalette::Window, Qt::white);
  setPalette(white);

  auto* banner = new QFrame(this);
  banner->setObjectName("banner");
  banner->setFixedHeight(64);
  banner->setStyleSheet("QFrame#banner { background: #C62828; }");
  auto* bannerLayout = new QHBoxLayout(banner);
  auto* mark = new QLabel(banner);
  mark->setPixmap(pictures::bannerMark());
  auto* title = new QLabel(banner);
  title->setPixmap(pictures::bannerTitle());
  bannerLayout->addWidget(mark);
  bannerLayout->addStretch(1);
  bannerLayout->addWidget(title);

  m_pgControl = new QStackedWidget(this);  // a page control without tabs
  m_pgControl->setObjectName("pgControl");
  // The page order (Information 0, Management 1, About 2) must match cbMenu's item order, because
  // cbMenuChange shows the page at the menu's index. Building the Management page here also sets
  // the button and check box pointers that the connections at the end need.
  m_pgControl->addWidget(buildInformationPage());
  m_pgControl->addWidget(buildManagementPage());
  m_pgControl->addWidget(buildAboutPage());

  // Created on the window, then moved onto the shown page by cbMenuChange.
  m_shpWhite = new QFrame(this);
  m_shpWhite->setObjectName("shpWhite");
  m_shpWhite->setStyleSheet("QFrame#shpWhite { background: white; border: none; }");

  m_cbMenu = new QComboBox(this);
  m_cbMenu->setObjectName("cbMenu");
  m_cbMenu->setIconSize(QSize(22, 22));
  const QString items[] = {QStringLiteral("Informasi Sistem"), QStringLiteral("Manajemen"),
                           QStringLiteral("Tentang Program")};
  // Index i picks both the caption and menuImage(i), giving three entries, one per page.
  for (int i = 0; i < 3; ++i) m_cbMenu->addItem(QIcon(pictures::menuImage(i)), items[i]);
  m_cbMenu->setMinimumWidth(200);
  // The window's eventFilter sees the menu's events before the combo box does.
  m_cbMenu->installEventFilter(this);

  m_cbxDebug = new QCheckBox(QStringLiteral("Kirim informasi debug"), this);
  m_cbxDebug->setObjectName("cbxDebug");
  // Hidden when built; FormCreate reveals it through showDebugSwitch when OVL_QUILL_DEBUG is set.
  m_cbxDebug->setVisible(false);

  auto* foot = new QHBoxLayout;
  foot->addWidget(m_cbMenu);
  foot->addStretch(1);
  foot->addWidget(m_cbxDebug);

  auto* layout = new QVBoxLayout(this);
  // No margin at the top or sides, so the banner reaches the window edges; the footer gets 8
  // pixels below it.
  layout->setContentsMargins(0, 0, 0, 8);
  layout->addWidget(banner);
  // Stretch 1 gives the pages all the height left after the banner and the footer.
  layout->addWidget(m_pgControl, 1);
  auto* footHolder = new QWidget(this);
  footHolder->setLayout(foot);
  foot->setContentsMargins(12, 0, 12, 0);
  layout->addWidget(footHolder);

  // Connected after the items were added, so the index change from the first addItem calls no
  // handler. FormCreate therefore calls cbMenuChange itself.
  connect(m_cbMenu, &QComboBox::currentIndexChanged, this, &TF_Utama::cbMenuChange);
  // state() reads KMod, which is created only in FormCreate, while this switch stays hidden until
  // then. The debug sender follows the tick.
  connect(m_cbxDebug, &QCheckBox::toggled, this, [this](bool on) {
    state().debug.checked = on;
    m_debug.setEnabled(on);
  });
  connect(m_btnSetDHCP, &QPushButton::clicked, this, &TF_Utama::btnSetDHCPClick);
  // btnDHCPClick and btnPXEClick throw their errors. reportingErrors shows them in a box, so no
  // exception leaves the slot.
  connect(m_btnDHCP, &QPushButton::clicked, this, [this] { reportingErrors(&TF_Utama::btnDHCPClick); });
  connect(m_btnStartVBox, &QPushButton::clicked, this, &TF_Utama::btnStartVBoxClick);
  connect(m_btnPXE, &QPushButton::clicked, this, [this] { reportingErrors(&TF_Utama::btnPXEClick); });
  connect(m_btnSetAutoP, &QPushButton::clicked, this, &TF_Utama::btnSetAutoPClick);
  connect(m_btnJtMon, &QPushButton::clicked, this, &TF_Utama::btnJtMonClick);
  // A change of a check box is the operator's input: it goes into the console state before the
  // handler runs.
  connect(m_cbxAutoP, &QCheckBox::toggled, this, [this](bool on) {
    state().autoP.cbxAutoPChecked = on;
    cbxAutoPChange();
  });
  // Same order for the web executor switch: the state is updated first, then cbxP80Change runs.
  connect(m_cbxP80, &QCheckBox::toggled, this, [this](bool on) {
    state().webExecutor.checked = on;
    cbxP80Change();
  });
}

QWidget* TF_Utama::buildInformationPage() {
  // Created without a parent; adding it to the stacked widget gives it an owner.
  auto* page = new QWidget;
  page->setObjectName("Informasi");
  m_lblOS = valueLabel("lblOS", page);
  m_lblCPU = valueLabel("lblCPU", page);
  m_lblRAM = valueLabel("lblRAM", page);
  m_lblSpace = valueLabel("lblSpace", page);
  m_lblVBox = valueLabel("lblVBox", page);
  // tile takes a layout, so a single value label is wrapped in a one-widget column.
  auto one = [](QWidget* widget) {
    auto* layout = new QVBoxLayout;
    layout->addWidget(widget);
    return layout;
  };
  auto* grid = new QGridLayout(page);
  grid->setContentsMargins(12, 12, 12, 12);
  grid->addWidget(tile("os", QStringLiteral("Sistem Operasi"), one(m_lblOS), page), 0, 0);
  grid->addWidget(tile("cpu", QStringLiteral("CPU"), one(m_lblCPU), page), 0, 1);
  grid->addWidget(tile("ram", QStringLiteral("RAM"), one(m_lblRAM), page), 1, 0);
  grid->addWidget(tile("disk", QStringLiteral("Ruang Kosong"), one(m_lblSpace), page), 1, 1);
  auto* vboxLine = new QHBoxLayout;
  vboxLine->addWidget(new QLabel(QStringLiteral("VirtualBox"), page));
  vboxLine->addWidget(m_lblVBox, 1);
  // The VirtualBox tile spans both columns of row 2, below the 2 x 2 grid.
  grid->addWidget(tile("vbox", QStringLiteral("Ovela Server"), vboxLine, page), 2, 0, 1, 2);
  return page;
}

QWidget* TF_Utama::buildManagementPage() {
  auto* page = new QWidget;
  page->setObjectName("Manajemen");
  m_btnSetDHCP = button("btnSetDHCP", QStringLiteral("Pengaturan"), page);
  m_btnDHCP = button("btnDHCP", QStringLiteral("Aktifkan"), page);
  // btnDHCP and btnPXE start disabled. The switch that FormCreate hands to the DHCP dialog enables
  // them through the DHCP control.
  m_btnDHCP->setEnabled(false);
  m_btnStartVBox = button("btnStartVBox", QStringLiteral("Jalankan"), page);
  m_btnPXE = button("btnPXE", QStringLiteral("Aktifkan"), page);
  m_btnPXE->setEnabled(false);
  m_btnSetAutoP = button("btnSetAutoP", QStringLiteral("Pengaturan"), page);
  m_btnJtMon = button("btnJtMon", QStringLiteral("Pengawasan"), page);
  m_cbxAutoP = new QCheckBox(QStringLiteral("Auto Pelaksana"), page);
  m_cbxAutoP->setObjectName("cbxAutoP");
  m_cbxP80 = new QCheckBox(QStringLiteral("Pelaksana Web"), page);
  m_cbxP80->setObjectName("cbxP80");

  auto* dhcp = new QHBoxLayout;
  dhcp->addWidget(m_btnSetDHCP);
  dhcp->addWidget(m_btnDHCP);
  auto* vbox = new QHBoxLayout;
  vbox->addWidget(m_btnStartVBox);
  vbox->addStretch(1);
  auto* pxe = new QGridLayout;
  m_lblPXEPing = valueLabel("lblPXEPing", page);
  m_lblPXEOK = valueLabel("lblPXEOK", page);
  m_lblPXEErr = valueLabel("lblPXEErr", page);
  QPalette red = m_lblPXEErr->palette();
  red.setColor(QPalette::WindowText, Qt::red);
  // The boot file server's error count shows in red.
  m_lblPXEErr->setPalette(red);
  // The ping line spans both columns, then the OK and error counts sit side by side, then the
  // button spans both columns.
  pxe->addWidget(m_lblPXEPing, 0, 0, 1, 2);
  pxe->addWidget(m_lblPXEOK, 1, 0);
  pxe->addWidget(m_lblPXEErr, 1, 1);
  pxe->addWidget(m_btnPXE, 2, 0, 1, 2);
  auto* autoP = new QGridLayout;
  m_lblAutoPPing = valueLabel("lblAutoPPing", page);
  autoP->addWidget(m_lblAutoPPing, 0, 0, 1, 2);
  autoP->addWidget(m_cbxAutoP, 1, 0);
  autoP->addWidget(m_cbxP80, 1, 1);
  autoP->addWidget(m_btnSetAutoP, 2, 0);
  autoP->addWidget(m_btnJtMon, 2, 1);

  auto* grid = new QGridLayout(page);
  grid->setContentsMargins(12, 12, 12, 12);
  grid->addWidget(tile("dhcp", QStringLiteral("Server DHCP"), dhcp, page), 0, 0);
  grid->addWidget(tile("vbox", QStringLiteral("Server Virtual"), vbox, page), 0, 1);
  grid->addWidget(tile("pxe", QStringLiteral("Server PXE"), pxe, page), 1, 0);
  grid->addWidget(tile("web", QStringLiteral("Ovela Pelaksana"), autoP, page), 1, 1);
  return page;
}

QWidget* TF_Utama::buildAboutPage() {
  auto* page = new QWidget;
  page->setObjectName("Tentang Program");
  auto* text = new QLabel(
      QStringLiteral("<b>Ovela Quill</b> adalah konsol operator untuk pelaksanaan ujian berbasis "
                     "komputer di tempat uji: menjalankan server virtual Ovela Server, server DHCP "
                     "dan PXE untuk boot jaringan, serta Pelaksana Web bagi peserta."),
      page);
  text->setWordWrap(true);
  auto* panel = new QGroupBox(QStringLiteral("Karya Cipta Pihak Ketiga"), page);
  m_ackBox = new QTextBrowser(panel);
  m_ackBox->setObjectName("ackBox");
  m_ackBox->setTextInteractionFlags(Qt::LinksAccessibleByMouse);  // no text selection
  m_ackBox->setOpenLinks(false);                                  // no history
  m_ackBox->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  m_ackBox->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  m_ackBox->setFont(QFont(QStringLiteral("DejaVu Sans"), 8));
  // The default style sheet applies only to HTML set afterwards. FormCreate loads the
  // acknowledgements later, so this order holds.
  m_ackBox->document()->setDefaultStyleSheet(
      "body { color: black; background: white; } a { text-decoration: none; }");
  QPalette white = m_ackBox->palette();
  white.setColor(QPalette::Base, Qt::white);
  white.setColor(QPalette::Text, Qt::black);
  m_ackBox->setPalette(white);
  auto* panelLayout = new QVBoxLayout(panel);
  panelLayout->addWidget(m_ackBox);
  auto* layout = new QVBoxLayout(page);
  layout->setContentsMargins(12, 12, 12, 12);
  layout->addWidget(text);
  layout->addWidget(panel, 1);
  return page;
}

void TF_Utama::cbMenuChange() {
  const int index = m_cbMenu->currentIndex();
  // The index is -1 when the menu has no current item, and nothing changes then.
  if (index < 0) return;
  m_pgControl->setCurrentIndex(index);
  // The white shape fills the shown page behind its controls.
  QWidget* page = m_pgControl->currentWidget();
  // setParent moves the shape onto the shown page. A reparented widget is hidden, which is why
  // show() follows.
  m_shpWhite->setParent(page);
  m_shpWhite->setGeometry(page->rect());
  // lower() places the shape beneath the page's own controls, which keeps them visible on top of
  // it.
  m_shpWhite->lower();
  m_shpWhite->show();
}

}  // namespace console

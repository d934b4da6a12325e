/*
 * Builds one page for each entry of effectPages() into a stacked widget and maps each field's
 * objectName to its line edit or button. loadFields copies the EffectEditor's field values into
 * those widgets, and readFields copies them back. Colour picking and WAV browsing both call
 * readFields first, so the editor sees what was typed before it is asked to change anything. OK
 * reads every field and lets the editor decide whether a line was made, was refused, or whether
 * nothing happened.
 */
#include "gui/effects/EffectEditorDialog.h"

#include "gui/common/NumbersOnlyKeyFilter.h"
#include "gui/common/WindowHelpers.h"
#include "gui/effects/EffectIcons.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace qm {

namespace {
// 5655 x 4290 twips.
constexpr int kWidth = twipsToPixels(5655);
constexpr int kHeight = twipsToPixels(4290);
} // namespace

EffectEditorDialog::EffectEditorDialog(const EffectEditor &editor, QWidget *parent)
    : QDialog(parent), m_editor(editor),
      m_title(makeTitleLabel(QStringLiteral("General"), QStringLiteral("lblTitle"), 1.2, this)),
      m_pageList(new QListWidget(this)), m_pages(new QStackedWidget(this))
{
    setObjectName(QStringLiteral("gavs_frmFilters"));
    setWindowTitle(QStringLiteral("Effects"));
    // Only a title bar and a close button; the fixed-size hint goes with the setFixedSize below.
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    // Clearing this attribute lets the dialog take activation when it is shown.
    setAttribute(Qt::WA_ShowWithoutActivating, false);

    auto *band = new QWidget(this);
    band->setObjectName(QStringLiteral("picTitle"));
    auto *bandLayout = new QHBoxLayout(band);
    bandLayout->setContentsMargins(8, 6, 8, 6);
    bandLayout->addWidget(m_title);
    colorTitleBandFromOptions(band, m_title);

    // The page switch: the same keys and icons as the effects menu, never shown.
    m_pages->setObjectName(QStringLiteral("picPages"));
    m_pageList->setObjectName(QStringLiteral("lstPages"));
    m_pageList->hide();
    // Each page is keyed by page.key in three places: the list item's text and user data, and
    // m_pageWidgets, which showPage looks up.
    for (const EffectPage &page : effectPages()) {
        auto *item = new QListWidgetItem(effectIcon(page.icon), page.key, m_pageList);
        item->setData(Qt::UserRole, page.key);
        // buildPage also fills m_edits and m_buttons. All pages must be built before loadFields
        // runs, or some widgets would stay empty.
        QWidget *widget = buildPage(page);
        m_pageWidgets.insert(page.key, widget);
        m_pages->addWidget(widget);
    }

    auto *okButton = new QPushButton(QStringLiteral("OK"), this);
    okButton->setObjectName(QStringLiteral("cmdOK"));
    okButton->setDefault(true);
    auto *cancelButton = new QPushButton(QStringLiteral("Cancel"), this);
    cancelButton->setObjectName(QStringLiteral("cmdCancel"));
    connect(okButton, &QPushButton::clicked, this, &EffectEditorDialog::ok);
    connect(cancelButton, &QPushButton::clicked, this, &QDialog::reject);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(okButton);
    buttons->addWidget(cancelButton);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 8);
    layout->addWidget(band);
    auto *body = new QVBoxLayout;
    body->setContentsMargins(10, 6, 10, 0);
    body->addWidget(m_pages, 1);
    body->addLayout(buttons);
    layout->addLayout(body, 1);
    // The dialog is fixed at no less than kWidth by kHeight. It grows to the layout's size hint
    // when the contents need more room.
    setFixedSize(qMax(kWidth, sizeHint().width()), qMax(kHeight, sizeHint().height()));

    // If the editor names no current page, the stacked widget stays on the first page that was
    // added.
    loadFields();
    if (!m_editor.currentPage().isEmpty())
        showPage(m_editor.currentPage());
}

QWidget *EffectEditorDialog::buildPage(const EffectPage &page)
{
    auto *widget = new QWidget;
    widget->setObjectName(QStringLiteral("pic") + page.key);
    auto *layout = new QVBoxLayout(widget);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *heading = new QLabel(page.heading, widget);
    heading->setObjectName(QStringLiteral("lblHeading") + page.key);
    QFont bold = heading->font();
    bold.setBold(true);
    bold.setPointSizeF(bold.pointSizeF() * 1.15);
    heading->setFont(bold);
    auto *description = new QLabel(page.description, widget);
    description->setObjectName(QStringLiteral("lblDescription") + page.key);
    description->setWordWrap(true);
    layout->addWidget(heading);
    layout->addWidget(description);

    auto *form = new QFormLayout;
    form->setLabelAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // A button group is created at the page's first Option field, so all options on one page
    // exclude each other. A page with no options gets no group.
    QButtonGroup *group = nullptr;
    for (const EffectField &field : page.fields) {
        switch (field.kind) {
        case EffectFieldKind::Option: {
            if (!group)
                group = new QButtonGroup(widget);
            auto *radio = new QRadioButton(field.label, widget);
            radio->setObjectName(field.name);
            group->addButton(radio);
            // Field names share one map across all pages. QMap::insert replaces an existing entry,
            // so for a repeated name the widget from the later page is the one that is loaded and
            // read.
            m_buttons.insert(field.name, radio);
            form->addRow(radio);
            break;
        }
        case EffectFieldKind::Check: {
            auto *box = new QCheckBox(field.label, widget);
            box->setObjectName(field.name);
            m_buttons.insert(field.name, box);
            form->addRow(box);
            break;
        }
        case EffectFieldKind::Text:
        case EffectFieldKind::Number:
        case EffectFieldKind::Color:
        case EffectFieldKind::WavFile: {
            auto *edit = new QLineEdit(widget);
            edit->setObjectName(field.name);
            m_edits.insert(field.name, edit);
            if (field.kind == EffectFieldKind::Number)
                edit->installEventFilter(new NumbersOnlyKeyFilter(edit));
            if (field.kind == EffectFieldKind::Color) {
                edit->setReadOnly(true);
                edit->setCursor(Qt::PointingHandCursor);
                // Read-only colour boxes send their mouse events to this dialog's eventFilter,
                // which opens the colour picker.
                edit->installEventFilter(this);
            }
            if (field.kind == EffectFieldKind::WavFile) {
                // The label stands above the long path field.
                form->addRow(new QLabel(field.label, widget));
                auto *row = new QHBoxLayout;
                auto *browse = new QToolButton(widget);
                // Every WAV page's browse button gets this same objectName.
                browse->setObjectName(QStringLiteral("cmdBrowseWav"));
                browse->setText(QStringLiteral("..."));
                browse->setToolTip(QLatin1String(kSelectWavTooltip));
                // The browse action writes the current widget values into the editor before asking
                // for a file. When a file is chosen, it reloads every widget from the editor.
                connect(browse, &QToolButton::clicked, this, [this] {
                    readFields();
                    if (m_editor.chooseWavFile())
                        loadFields();
                });
                row->addWidget(edit, 1);
                row->addWidget(browse);
                form->addRow(row);
            } else {
                form->addRow(field.label, edit);
            }
            break;
        }
        }
    }
    layout->addLayout(form);
    layout->addStretch();
    return widget;
}

// An unknown key returns without touching the editor, the title or the icon.
void EffectEditorDialog::showPage(const QString &key)
{
    QWidget *page = m_pageWidgets.value(key);
    if (!page)
        return;
    // The editor is told about the page first, so titleText() below already names the new page.
    m_editor.showPage(key);
    m_pages->setCurrentWidget(page);
    m_title->setText(m_editor.titleText());
    // The item is found by its text, which equals page.key.
    const QList<QListWidgetItem *> items = m_pageList->findItems(key, Qt::MatchExactly);
    if (!items.isEmpty())
        m_pageList->setCurrentItem(items.first());
    if (const EffectPage *p = effectPage(key))
        setWindowIcon(effectIcon(p->icon));
}

// Line edits get the field text as it is. A button is checked only when its field is exactly "1";
// any other value, including an empty one, leaves it unchecked.
void EffectEditorDialog::loadFields()
{
    for (auto it = m_edits.cbegin(); it != m_edits.cend(); ++it)
        it.value()->setText(m_editor.field(it.key()));
    for (auto it = m_buttons.cbegin(); it != m_buttons.cend(); ++it)
        it.value()->setChecked(m_editor.field(it.key()) == QLatin1String("1"));
}

// This is the reverse of loadFields. Buttons write "1" or "0", so a value such as "2" loaded from
// the editor comes back as "0".
void EffectEditorDialog::readFields()
{
    for (auto it = m_edits.cbegin(); it != m_edits.cend(); ++it)
        m_editor.setField(it.key(), it.value()->text());
    for (auto it = m_buttons.cbegin(); it != m_buttons.cend(); ++it)
        m_editor.setField(it.key(), QLatin1String(it.value()->isChecked() ? "1" : "0"));
}

// If chooseColor returns false, the box is left unchanged. Otherwise the box shows the new field
// text, gets the editor's background colour, and gets black or a readable substitute for its text
// over that colour.
void EffectEditorDialog::pickColor(QLineEdit *box)
{
    readFields();
    if (!m_editor.chooseColor(box->objectName()))
        return;
    box->setText(m_editor.field(box->objectName()));
    const long rgb = m_editor.backgroundColor(box->objectName());
    setBackgroundColor(box, QColor(QRgb(rgb)), QPalette::Base);
    box->setPalette([&] {
        QPalette p = box->palette();
        p.setColor(QPalette::Text, readableTextColor(Qt::black, QColor(QRgb(rgb))));
        return p;
    }());
}

// Only a left-button release inside the box opens the picker, and that event is consumed. A
// release after dragging outside the box, or with another button, passes through.
bool EffectEditorDialog::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseButtonRelease) {
        auto *box = qobject_cast<QLineEdit *>(watched);
        auto *mouse = static_cast<QMouseEvent *>(event);
        if (box && mouse->button() == Qt::LeftButton && box->rect().contains(mouse->pos())) {
            pickColor(box);
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// Made emits lineMade before accept(), so receivers can still read editor() and the line while the
// dialog exists. Refused keeps the dialog open and moves the focus to the subtitle text box if
// that page has one. Nothing closes the dialog as rejected.
void EffectEditorDialog::ok()
{
    readFields();
    switch (m_editor.accept(&m_line)) {
    case EffectEditor::Result::Made:
        emit lineMade(m_line);
        accept();
        break;
    case EffectEditor::Result::Refused:
        if (QLineEdit *text = m_edits.value(QStringLiteral("txtSubTitleText")))
            text->setFocus();
        break;
    case EffectEditor::Result::Nothing:
        reject();
        break;
    }
}

} // namespace qm

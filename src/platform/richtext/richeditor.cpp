/*
 * A QTextEdit whose notes are stored as RTF through toRtf and fromRtf. The constructor creates one
 * QAction per Command in m_actions, indexed by the enum value, and the right-click menu and the
 * formatting shortcuts share these actions. updateActions re-derives which actions are enabled and
 * checked whenever the cursor, the character format, the selection or the undo state changes.
 * setRtf loads content under m_loading so that textChanged does not become edited(). Copy puts
 * plain text, HTML and RTF on the clipboard. Paste turns RTF or HTML into RTF and reads it back
 * through a scratch document, so only formatting the RTF reader keeps is inserted.
 */
#include "platform/richtext/richeditor.h"

#include "platform/richtext/rtf.h"
#include "platform/ui/dialogs.h"

#include <QAction>
#include <QColorDialog>
#include <QContextMenuEvent>
#include <QMenu>
#include <QMimeData>
#include <QScopedValueRollback>
#include <QTextCursor>
#include <QTextDocumentFragment>
#include <QTextList>

namespace richtext {

namespace {

// Clipboard types under which other programs offer RTF; the first is the one we offer.
constexpr const char* kRtfTypes[] = {"text/rtf", "application/rtf", "text/richtext"};

// This test depends on the enum's order: every command declared before Cut is a formatting
// command. Reordering the enum changes which actions a read-only box disables and which actions
// get live widget shortcuts.
bool isFormatting(RichEditor::Command command) {
    return command < RichEditor::Command::Cut;
}

}  // namespace

RichEditor::RichEditor(QWidget* parent) : QTextEdit(parent) {
    setAcceptRichText(true);

    // The slot is generic, so it can take either a lambda with no arguments or one that takes
    // triggered's checked flag. connect drops arguments that a slot does not take.
    const auto make = [this](Command command, const QString& text, const QKeySequence& keys,
                             bool checkable, auto slot) {
        auto* action = new QAction(text, this);
        action->setShortcut(keys);
        action->setCheckable(checkable);
        if (isFormatting(command)) {
            // Editing keys are the text box's own; the formatting keys work while it has focus.
            action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
            // Only formatting actions are added to the widget, so only their shortcuts fire. The
            // shortcuts of the editing actions are only shown in the menu, because QTextEdit
            // already handles those keys itself.
            addAction(action);
        }
        connect(action, &QAction::triggered, this, slot);
        // There are thirteen calls to make, one for each Command, so action() finds every slot
        // filled once the constructor is done.
        m_actions[size_t(command)] = action;
    };
    // Wraps a setter into a triggered(bool) slot. The format carries only the one property, so
    // merging it leaves every other property of the text unchanged.
    const auto charFormat = [this](auto set) {
        return [this, set](bool on) {
            QTextCharFormat format;
            set(format, on);
            mergeFormat(format);
        };
    };
    // 'on' is the checked state after the toggle. Clicking Bold on bold text unchecks the action
    // and sets the weight to Normal.
    make(Command::Bold, tr("&Bold"), QKeySequence::Bold, true,
         charFormat([](QTextCharFormat& f, bool on) {
             f.setFontWeight(on ? QFont::Bold : QFont::Normal);
         }));
    make(Command::Italic, tr("&Italic"), QKeySequence::Italic, true,
         charFormat([](QTextCharFormat& f, bool on) { f.setFontItalic(on); }));
    make(Command::Underline, tr("&Underline"), QKeySequence::Underline, true,
         charFormat([](QTextCharFormat& f, bool on) { f.setFontUnderline(on); }));
    make(Command::Font, tr("&Font..."), {}, false, [this] { chooseFont(); });
    make(Command::Colour, tr("C&olour..."), {}, false, [this] { chooseColour(); });
    make(Command::AlignLeft, tr("Align &Left"), {}, true, [this] { align(Qt::AlignLeft); });
    make(Command::AlignCentre, tr("Align C&entre"), {}, true, [this] { align(Qt::AlignHCenter); });
    make(Command::AlignRight, tr("Align &Right"), {}, true, [this] { align(Qt::AlignRight); });
    make(Command::Bullets, tr("Bu&llets"), {}, true, [this](bool on) { setBullets(on); });
    make(Command::Cut, tr("Cu&t"), QKeySequence::Cut, false, [this] { cut(); });
    make(Command::Copy, tr("&Copy"), QKeySequence::Copy, false, [this] { copy(); });
    make(Command::Paste, tr("&Paste"), QKeySequence::Paste, false, [this] { paste(); });
    make(Command::Undo, tr("U&ndo"), QKeySequence::Undo, false, [this] { undo(); });

    // textChanged also fires while setRtf loads content; m_loading filters out those signals.
    connect(this, &QTextEdit::textChanged, this, [this] {
        if (!m_loading)
            emit edited();
    });
    connect(this, &QTextEdit::currentCharFormatChanged, this, &RichEditor::updateActions);
    connect(this, &QTextEdit::cursorPositionChanged, this, &RichEditor::updateActions);
    connect(this, &QTextEdit::selectionChanged, this, &RichEditor::updateActions);
    connect(this, &QTextEdit::undoAvailable, this, &RichEditor::updateActions);
    // Sets the states once at the start, before any signal has arrived.
    updateActions();
}

bool RichEditor::setRtf(const QByteArray& rtf) {
    bool ok;
    {
        // The rollback restores m_loading when the block ends, including when it is left by an
        // exception, and before updateActions runs.
        const QScopedValueRollback loading(m_loading, true);
        // fromRtf clears the document and turns undo off while it loads, so the load does not
        // become an undo step.
        ok = fromRtf(rtf, document());
        moveCursor(QTextCursor::Start);
    }
    updateActions();
    return ok;
}

QByteArray RichEditor::rtf() const {
    // An empty document gives a null array rather than an RTF header with no text.
    return document()->isEmpty() ? QByteArray() : toRtf(*document());
}

QMenu* RichEditor::createContextMenu(QWidget* parent) {
    updateActions();
    // Paste is worked out only here, not in updateActions, because canPaste has to look at the
    // clipboard; QTextEdit's own Paste key does not depend on this state.
    action(Command::Paste)->setEnabled(!isReadOnly() && canPaste());

    auto* menu = new QMenu(parent);
    // Adds a separator before every group except the first.
    const auto add = [&](std::initializer_list<Command> commands) {
        if (!menu->isEmpty())
            menu->addSeparator();
        for (const Command command : commands) menu->addAction(action(command));
    };
    add({Command::Bold, Command::Italic, Command::Underline});
    add({Command::Font, Command::Colour});
    add({Command::AlignLeft, Command::AlignCentre, Command::AlignRight});
    add({Command::Bullets});
    add({Command::Cut, Command::Copy, Command::Paste});
    add({Command::Undo});
    return menu;
}

void RichEditor::contextMenuEvent(QContextMenuEvent* event) {
    QMenu* menu = createContextMenu(this);
    // popup() returns at once, so the menu cannot be deleted when this function returns;
    // WA_DeleteOnClose frees it when it closes.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event->globalPos());
}

void RichEditor::updateActions() {
    const bool editable = !isReadOnly();
    const bool selection = textCursor().hasSelection();
    const QTextCharFormat format = currentCharFormat();
    const Qt::Alignment alignment = this->alignment();
    // The flags are tested bit by bit. Left is checked only when centre, right and justify are all
    // clear, so justified text leaves all three alignment actions unchecked.
    const bool centre = alignment & Qt::AlignHCenter;
    const bool right = alignment & Qt::AlignRight;

    // Read-only mode disables only the formatting commands here. Cut, Copy and Undo are set below,
    // and Paste is set in createContextMenu.
    for (int i = 0; i < CommandCount; ++i) {
        if (isFormatting(Command(i)))
            m_actions[size_t(i)]->setEnabled(editable);
    }
    // Any weight above Medium counts as bold; the RTF writer uses the same test.
    action(Command::Bold)->setChecked(format.fontWeight() > QFont::Medium);
    action(Command::Italic)->setChecked(format.fontItalic());
    action(Command::Underline)->setChecked(format.fontUnderline());
    action(Command::AlignLeft)->setChecked(!centre && !right && !(alignment & Qt::AlignJustify));
    action(Command::AlignCentre)->setChecked(centre);
    action(Command::AlignRight)->setChecked(right);
    action(Command::Bullets)->setChecked(textCursor().currentList() != nullptr);
    action(Command::Cut)->setEnabled(editable && selection);
    action(Command::Copy)->setEnabled(selection);
    action(Command::Undo)->setEnabled(editable && document()->isUndoAvailable());
}

// Formats the selection, or what is typed next when nothing is selected.
void RichEditor::mergeFormat(const QTextCharFormat& format) {
    // In a read-only box nothing is applied, but updateActions still runs, so a checkable action
    // the user just toggled goes back to the text's real state.
    if (!isReadOnly())
        mergeCurrentCharFormat(format);
    updateActions();
}

void RichEditor::align(Qt::Alignment alignment) {
    if (!isReadOnly())
        setAlignment(alignment);
    updateActions();
}

void RichEditor::chooseFont() {
    if (isReadOnly())
        return;
    const QTextCharFormat current = currentCharFormat();
    ui::FontChoice initial;
    // resolve() fills every property the character format leaves unset from the document's default
    // font, so the dialog opens on the font that is actually displayed.
    initial.font = current.font().resolve(document()->defaultFont());
    // When the text has no explicit colour, the palette's text colour is used as the starting
    // colour.
    initial.color = current.hasProperty(QTextFormat::ForegroundBrush)
                        ? current.foreground().color()
                        : palette().color(QPalette::Text);
    bool ok = false;
    const ui::FontChoice chosen = ui::dialogs().font(initial, &ok);
    // When ok is false, no choice was made and nothing changes.
    if (!ok)
        return;
    QTextCharFormat format;
    // Only the family is set, not the whole QFont. The point size is set only when it is positive,
    // because a font sized in pixels reports -1.
    format.setFontFamilies({chosen.font.family()});
    if (chosen.font.pointSizeF() > 0)
        format.setFontPointSize(chosen.font.pointSizeF());
    format.setFontWeight(chosen.font.bold() ? QFont::Bold : QFont::Normal);
    format.setFontItalic(chosen.font.italic());
    format.setFontUnderline(chosen.font.underline());
    format.setFontStrikeOut(chosen.font.strikeOut());
    // An unchanged colour stays automatic rather than becoming the palette's.
    if (chosen.color.isValid() && chosen.color != initial.color)
        format.setForeground(chosen.color);
    mergeFormat(format);
}

void RichEditor::chooseColour() {
    if (isReadOnly())
        return;
    const QTextCharFormat current = currentCharFormat();
    const QColor initial = current.hasProperty(QTextFormat::ForegroundBrush)
                               ? current.foreground().color()
                               : palette().color(QPalette::Text);
    const QColor colour = QColorDialog::getColor(initial, this, tr("Colour"));
    // QColorDialog returns an invalid colour when the dialog is cancelled.
    if (!colour.isValid())
        return;
    QTextCharFormat format;
    format.setForeground(colour);
    mergeFormat(format);
}

void RichEditor::setBullets(bool on) {
    if (!isReadOnly()) {
        QTextCursor cursor = textCursor();
        cursor.beginEditBlock();
        if (on) {
            QTextListFormat list;
            // Disc style at indent 1 is the list that the RTF reader creates for bullets, so
            // bullets come back the same after saving and reloading.
            list.setStyle(QTextListFormat::ListDisc);
            list.setIndent(1);
            cursor.createList(list);
        } else {
            // Merging cannot clear the list reference, and QTextList::remove() would turn the
            // list's indent into the paragraph's; so each paragraph gets its format without it.
            const QTextBlock last = document()->findBlock(cursor.selectionEnd());
            // Walks from the block at the start of the selection to the block at its end. With no
            // selection both ends are the same position, so only the current paragraph changes.
            for (QTextBlock block = document()->findBlock(cursor.selectionStart()); block.isValid();
                 block = block.next()) {
                if (block.textList()) {
                    QTextBlockFormat format = block.blockFormat();
                    // Clearing ObjectIndex takes the block out of its list. setBlockFormat
                    // replaces the format instead of merging, so the cleared property stays
                    // cleared.
                    format.clearProperty(QTextFormat::ObjectIndex);
                    QTextCursor(block).setBlockFormat(format);
                }
                if (block == last)
                    break;
            }
        }
        // Turning bullets on or off over many paragraphs becomes one undo step.
        cursor.endEditBlock();
    }
    updateActions();
}

QMimeData* RichEditor::createMimeDataFromSelection() const {
    const QTextDocumentFragment selection = textCursor().selection();
    auto* data = new QMimeData;
    data->setText(selection.toPlainText());
    data->setHtml(selection.toHtml());
    // The scratch copy uses the editor's default font, because the RTF writer puts the document's
    // default family in as font 0.
    QTextDocument copied;
    copied.setDefaultFont(document()->defaultFont());
    QTextCursor(&copied).insertFragment(selection);
    // Only the first of the RTF types is offered on the clipboard.
    data->setData(QString::fromLatin1(kRtfTypes[0]), toRtf(copied));
    return data;
}

bool RichEditor::canInsertFromMimeData(const QMimeData* source) const {
    for (const char* type : kRtfTypes) {
        if (source->hasFormat(QString::fromLatin1(type)))
            return true;
    }
    return QTextEdit::canInsertFromMimeData(source);
}

void RichEditor::insertFromMimeData(const QMimeData* source) {
    if (isReadOnly() || !source)
        return;
    QByteArray rtf;
    // When a source offers more than one RTF type, the earliest in kRtfTypes wins.
    for (const char* type : kRtfTypes) {
        if (source->hasFormat(QString::fromLatin1(type))) {
            rtf = source->data(QString::fromLatin1(type));
            break;
        }
    }
    // With no RTF on offer, the base class handles plain text and the case where rich text is
    // turned off. HTML is turned into RTF through a scratch document.
    if (rtf.isEmpty()) {
        if (!acceptRichText() || !source->hasHtml()) {
            QTextEdit::insertFromMimeData(source);
            return;
        }
        QTextDocument pasted;
        pasted.setDefaultFont(document()->defaultFont());
        pasted.setHtml(source->html());
        rtf = toRtf(pasted);
    }
    // Reading the RTF into a fresh document drops whatever the reader does not model, such as
    // tables and images. fromRtf's result is ignored, so whatever part of damaged RTF could be
    // read still gets pasted.
    QTextDocument normalised;
    normalised.setDefaultFont(document()->defaultFont());
    fromRtf(rtf, &normalised);
    QTextCursor cursor = textCursor();
    cursor.insertFragment(QTextDocumentFragment(&normalised));
    // Moves the visible cursor to the end of the inserted text.
    setTextCursor(cursor);
    ensureCursorVisible();
}

}  // namespace richtext

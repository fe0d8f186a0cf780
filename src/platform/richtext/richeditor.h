#pragma once

#include <QTextEdit>

#include <array>

class QAction;
class QMenu;

namespace richtext {

// A rich-text box for notes, kept as RTF. Its right-click menu formats the text (bold, italic,
// underline, font, colour, alignment, bullets) and offers cut, copy, paste and undo. Pasted and
// dropped text passes through RTF, so the box shows only what it will store.
class RichEditor : public QTextEdit {
    Q_OBJECT

public:
    // The commands of the right-click menu, in its order.
    enum class Command {
        Bold,
        Italic,
        Underline,
        Font,
        Colour,
        AlignLeft,
        AlignCentre,
        AlignRight,
        Bullets,
        Cut,
        Copy,
        Paste,
        Undo,
    };
    static constexpr int CommandCount = int(Command::Undo) + 1;

    explicit RichEditor(QWidget* parent = nullptr);

    // Shows `rtf` (plain text when it is not RTF) in place of the content. This is not an edit:
    // no edited(), nothing to undo. False when the RTF was damaged; what could be read is shown.
    bool setRtf(const QByteArray& rtf);
    // The content as RTF; a null array when there is no text.
    QByteArray rtf() const;

    QAction* action(Command command) const { return m_actions[size_t(command)]; }
    // The right-click menu with its commands enabled and checked for the cursor as it stands.
    // The caller owns it.
    QMenu* createContextMenu(QWidget* parent = nullptr);

signals:
    // The user changed the text or its formatting; not sent for setRtf().
    void edited();

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;
    QMimeData* createMimeDataFromSelection() const override;
    bool canInsertFromMimeData(const QMimeData* source) const override;
    void insertFromMimeData(const QMimeData* source) override;

private:
    void updateActions();
    void mergeFormat(const QTextCharFormat& format);
    void align(Qt::Alignment alignment);
    void chooseFont();
    void chooseColour();
    void setBullets(bool on);

    std::array<QAction*, CommandCount> m_actions{};
    bool m_loading = false;
};

}  // namespace richtext

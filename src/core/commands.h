#pragma once

// The command seam of the main window. A command is a row: the menu it stands in, the entry's
// object name, its English caption, its shortcut and its handler. The main window lays out its
// menus from these rows and runs every handler through the one guard (ui::guarded), with a
// Context that gives the handler what it may use. Each subsystem adds its own rows from its own
// folder, so a new window is one registration call.

#include <QKeySequence>
#include <QList>
#include <QString>

#include <functional>

class QDateTime;
class QWidget;
class TFrmReport;

namespace table {
class Table;
}
namespace data {
class DataSource;
}
namespace documents {
class Store;
}
namespace lists {
class Appearance;
}
namespace sys {
class Clock;
}
namespace ui {
class Dialogs;
class Shell;
}  // namespace ui

namespace core {

// What a command may use: the item tables, their data source, the data folder, the window that
// owns the command's own windows, the main window's state that commands act on, and the
// program's seams. Every subsystem's handlers take this one argument.
struct Context {
    // The seams as installed when the context is made; the rest empty.
    Context();

    table::Table* items = nullptr;  // the inventory the main window shows
    table::Table* copy = nullptr;   // a second cursor on the same table
    table::Table* lang = nullptr;   // the translation table, closed while lang.dat is replaced
    data::DataSource* source = nullptr;
    QString dataFolder;  // the executable's folder, where the tables live
    QWidget* parent = nullptr;
    // The report selection window, which lives for the whole run and keeps its choices.
    TFrmReport* reportWindow = nullptr;
    lists::Appearance* fonts = nullptr;  // the main window's label and data fonts
    bool filterOn = false;               // the main window's filter is on
    // The items' documents; none while the household keeps no document.
    documents::Store* documents = nullptr;
    // Close the documents for their files to be copied or replaced, open them again on what the
    // data folder holds (throwing what opening throws), and count them (opening them when the
    // folder has documents).
    std::function<void()> closeDocuments{};
    std::function<void()> openDocuments{};
    std::function<int()> documentCount{};

    ui::Dialogs* dialogs;
    ui::Shell* shell;
    const sys::Clock* clock;
    QDateTime now() const;
};

using Handler = std::function<void(const Context&)>;

struct Command {
    QString menu;     // the object name of the menu it stands in ("File1", "Markedrecords1")
    QString name;     // the entry's object name ("Create1")
    QString caption;  // English; the window translates it with the rest of its texts
    QKeySequence shortcut{};
    // None: the entry's window is not built yet, and the entry is shown disabled.
    Handler handler{};
    bool checkable = false;
    bool checked = false;
    int tag = 0;  // the entry's number where the design gives one (the languages)
};

class Commands {
public:
    // Adds a row. A row with a handler takes the place of a disabled row of the same name; two
    // rows with handlers for one name are a programming error and throw std::logic_error.
    void add(Command command);
    // The row of the entry, or nullptr.
    const Command* find(const QString& name) const;
    const QList<Command>& rows() const { return m_rows; }

private:
    QList<Command> m_rows;
};

}  // namespace core

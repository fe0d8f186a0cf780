#include "translation.h"

#include "platform/table/table.h"
#include "platform/ui/guard.h"
#include "platform/ui/radiogroup.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QGroupBox>
#include <QLabel>
#include <QLibraryInfo>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QSet>
#include <QTabBar>
#include <QThread>
#include <QToolButton>
#include <QTranslator>
#include <QWidget>

#include <memory>
#include <vector>

namespace core {

namespace {

bool open = false;

TranslationLookup& lookupFunction() {
    static TranslationLookup lookup;
    return lookup;
}

// The texts our code hands to Qt's translation (QObject::tr, QCoreApplication::translate in the
// platform layers) found in the table. Qt's own texts, whose contexts are its classes' names,
// come from Qt's catalogue instead.
class TableTranslator : public QTranslator {
public:
    bool isEmpty() const override { return false; }

    QString translate(const char* context, const char* source, const char* disambiguation,
                      int n) const override {
        Q_UNUSED(disambiguation);
        Q_UNUSED(n);
        // The table's cursor belongs to the interface thread; a text made on a worker thread
        // (a transform's failure) stays English.
        if (!context || !source || context[0] == 'Q' ||
            QThread::currentThread() != QCoreApplication::instance()->thread())
            return {};
        const QString english = QString::fromUtf8(source);
        const QString text = core::translate(english);
        return text == english ? QString() : text;
    }
};

struct QtLanguage {
    std::unique_ptr<QTranslator> table;
    std::unique_ptr<QTranslator> qt;
    QString locale;
};

QtLanguage& qtLanguage() {
    static QtLanguage language;
    return language;
}

void removeTranslator(std::unique_ptr<QTranslator>& translator) {
    if (translator)
        QCoreApplication::removeTranslator(translator.get());
    translator.reset();
}

// Qt's dialogs (file, print, font, colour, the buttons of message boxes) follow the table's
// language. Each table translates kLocaleKey into its locale's name; one that does not, or a
// language whose Qt catalogue is not installed, leaves Qt's texts English.
void followInQt() {
    if (!QCoreApplication::instance())
        return;
    QtLanguage& q = qtLanguage();
    const TranslationLookup& lookup = lookupFunction();
    if (!lookup) {
        removeTranslator(q.qt);
        removeTranslator(q.table);
        q.locale.clear();
        return;
    }
    if (!q.table) {
        q.table = std::make_unique<TableTranslator>();
        QCoreApplication::installTranslator(q.table.get());
    }
    const std::optional<QString> found = lookup(QString::fromLatin1(kLocaleKey));
    const QString locale = found && !found->isEmpty() ? *found : QString::fromLatin1(kLocaleKey);
    if (locale == q.locale)
        return;
    q.locale = locale;
    removeTranslator(q.qt);
    auto qt = std::make_unique<QTranslator>();
    if (locale != QLatin1String(kLocaleKey) &&
        qt->load(QLocale(locale), QStringLiteral("qtbase"), QStringLiteral("_"),
                 QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        QCoreApplication::installTranslator(qt.get());
        q.qt = std::move(qt);
    }
}

}  // namespace

bool langOpen() {
    return open;
}

void setLangOpen(bool isOpen) {
    open = isOpen;
}

void setTranslationLookup(TranslationLookup lookup) {
    lookupFunction() = std::move(lookup);
    // The platform layers' own texts follow the same table.
    ui::setTextTranslator(&translate);
    followInQt();
}

QString qtLocale() {
    return qtLanguage().qt ? qtLanguage().locale : QString();
}

QString translate(const QString& text) {
    const TranslationLookup& lookup = lookupFunction();
    if (!open || !lookup)
        return text;
    const std::optional<QString> found = lookup(text);
    return found && !found->isEmpty() ? *found : text;
}

table::TableDef LangTableDef() {
    table::FieldDef english;
    english.name = QString::fromLatin1(kLangKeyField);
    english.type = table::FieldType::String;
    english.size = kLangKeySize;
    english.required = true;
    table::FieldDef other;
    other.name = QString::fromLatin1(kLangTextField);
    other.type = table::FieldType::String;
    other.size = kLangTextSize;
    table::IndexDef primary;
    primary.fields = {english.name};
    primary.primary = true;
    primary.unique = true;
    primary.caseInsensitive = false;
    table::TableDef def;
    def.fields = {english, other};
    def.indexes = {primary};
    def.singleFile = true;
    return def;
}

void attachTranslationTable(table::Table* tblLang) {
    if (!tblLang) {
        setTranslationLookup(nullptr);
        return;
    }
    QPointer<table::Table> tbl(tblLang);
    setTranslationLookup([tbl](const QString& english) -> std::optional<QString> {
        if (!tbl || !tbl->active() || english.isEmpty())
            return std::nullopt;
        // Whatever goes wrong, the caller shows its English text rather than failing.
        try {
            // The search cuts a text to the key's width, so a longer text could find a key
            // that is only its beginning.
            const int key = tbl->fieldIndex(QString::fromLatin1(kLangKeyField));
            if (key >= 0 && english.size() > tbl->fieldDef(key).size)
                return std::nullopt;
            if (!tbl->findKey({english}))
                return std::nullopt;
            return tbl->asString(QString::fromLatin1(kLangTextField));
        } catch (...) {
            return std::nullopt;
        }
    });
}

namespace {

// Objects whose own "text" is a caption to translate. A radio group's buttons are its items,
// translated with the group.
bool hasTranslatedCaption(const QObject* o) {
    if (qobject_cast<const QRadioButton*>(o))
        return !qobject_cast<const ui::RadioGroup*>(o->parent());
    return qobject_cast<const QPushButton*>(o) || qobject_cast<const QToolButton*>(o) ||
           qobject_cast<const QLabel*>(o) || qobject_cast<const QCheckBox*>(o) ||
           o->inherits("report::QRLabel") || o->inherits("report::QRSysData");
}

// The changes of one pass, worked out from the texts as they stood before any was changed, so
// that no text is translated twice.
class Pass {
public:
    void text(QObject* o, const char* property) {
        const QString old = o->property(property).toString();
        const QString now = translated(old);
        if (now != old)
            m_changes.push_back([p = QPointer<QObject>(o), property, now] {
                if (p)
                    p->setProperty(property, now);
            });
    }

    // A menu entry, or what a tool button shows: a tool button copies its action's text and hint
    // whenever the action changes, so the action is what to translate.
    void action(QAction* a, bool shownByButton) {
        if (!m_actions.contains(a)) {
            m_actions.insert(a);
            text(a, "text");
        }
        if (shownByButton && !m_hints.contains(a)) {
            m_hints.insert(a);
            text(a, "toolTip");
        }
    }

    void tabs(QTabBar* bar) {
        for (int i = 0; i < bar->count(); ++i) {
            const QString now = translated(bar->tabText(i));
            if (now != bar->tabText(i))
                m_changes.push_back([p = QPointer<QTabBar>(bar), i, now] {
                    if (p && i < p->count())
                        p->setTabText(i, now);
                });
        }
    }

    void listItems(QListWidget* list) {
        for (int i = 0; i < list->count(); ++i) {
            const QString now = translated(list->item(i)->text());
            if (now != list->item(i)->text())
                m_changes.push_back([p = QPointer<QListWidget>(list), i, now] {
                    if (p && i < p->count())
                        p->item(i)->setText(now);
                });
        }
    }

    void comboItems(QComboBox* box) {
        for (int i = 0; i < box->count(); ++i) {
            const QString now = translated(box->itemText(i));
            if (now != box->itemText(i))
                m_changes.push_back([p = QPointer<QComboBox>(box), i, now] {
                    if (p && i < p->count())
                        p->setItemText(i, now);
                });
        }
    }

    void radioItems(ui::RadioGroup* group) {
        const QStringList old = group->items();
        QStringList now;
        for (const QString& item : old) now << translated(item);
        if (now != old)
            m_changes.push_back([p = QPointer<ui::RadioGroup>(group), now] {
                if (p)
                    p->setItems(now);
            });
    }

    void apply() {
        for (const auto& change : m_changes) change();
    }

private:
    static QString translated(const QString& text) {
        return text.isEmpty() ? text : translate(text);
    }

    std::vector<std::function<void()>> m_changes;
    QSet<QAction*> m_actions, m_hints;
};

// A window of its own below the one being translated (a dialog, or another top-level window it
// owns), translated by its own pass. Menus and drop-down lists pop up as windows but belong to
// the window that opens them.
bool isChildWindow(const QObject* o) {
    const auto* w = qobject_cast<const QWidget*>(o);
    if (!w || !w->isWindow())
        return false;
    const Qt::WindowType type = w->windowType();
    return type != Qt::Popup && type != Qt::ToolTip;
}

// The window's objects in the order of findChildren, leaving out child windows and all below them.
void collectOwn(const QObject* parent, QList<QObject*>& objects) {
    for (QObject* child : parent->children()) {
        if (isChildWindow(child))
            continue;
        objects.append(child);
        collectOwn(child, objects);
    }
}

}  // namespace

void setTranslatedItems(QComboBox* box) {
    box->setProperty(kTranslatedItems, true);
}

bool hasTranslatedItems(const QComboBox* box) {
    return box->property(kTranslatedItems).toBool();
}

void translateForm(QObject* window) {
    if (!open || !window)
        return;
    QList<QObject*> objects{window};
    collectOwn(window, objects);
    Pass pass;
    for (QObject* o : objects) {
        auto* toolButton = qobject_cast<QToolButton*>(o);
        QAction* shown = toolButton ? toolButton->defaultAction() : nullptr;
        if (shown) {
            pass.action(shown, true);
        } else {
            if (o->isWidgetType())
                pass.text(o, "toolTip");
            // A menu's title is the text of its menu action, translated here.
            if (auto* a = qobject_cast<QAction*>(o))
                pass.action(a, false);
            else if (hasTranslatedCaption(o))
                pass.text(o, "text");
        }
        if (auto* bar = qobject_cast<QTabBar*>(o))
            pass.tabs(bar);
        if (auto* list = qobject_cast<QListWidget*>(o))
            pass.listItems(list);
        if (auto* group = qobject_cast<ui::RadioGroup*>(o))
            pass.radioItems(group);
        if (qobject_cast<QGroupBox*>(o))
            pass.text(o, "title");
        if (auto* box = qobject_cast<QComboBox*>(o); box && hasTranslatedItems(box))
            pass.comboItems(box);
    }
    pass.apply();
}

}  // namespace core

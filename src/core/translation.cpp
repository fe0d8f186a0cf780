#include "translation.h"

namespace core {

namespace {

bool open = false;

TranslationLookup& lookupFunction() {
    static TranslationLookup lookup;
    return lookup;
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
}

QString translate(const QString& text) {
    const TranslationLookup& lookup = lookupFunction();
    if (!open || !lookup)
        return text;
    const std::optional<QString> found = lookup(text);
    return found && !found->isEmpty() ? *found : text;
}

}  // namespace core

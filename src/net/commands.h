#pragma once

// The internet services' rows of the main window's menus, and the wiring of the window's
// banner, sponsor panel and web label.

#include <functional>

class QWidget;

namespace core {
class Commands;
struct Context;
}  // namespace core
namespace table {
class Table;
}

namespace net {

void registerCommands(core::Commands& commands);
// Drives the main window's banner, sponsor labels and web label from here; pick(bound) draws a
// whole number from 0 to bound - 1 for the sponsor rotation.
void attachSponsorPanel(QWidget* window, table::Table* items, std::function<int(int)> pick);

void RecommendBelongotoafriend1Click(const core::Context& context);
void Sendtechsupportemail1Click(const core::Context& context);
void Contents1Click(const core::Context& context);

}  // namespace net

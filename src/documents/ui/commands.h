#pragma once

// The documents' menu entries.

namespace core {
class Commands;
}

namespace documents {

// "Add Documents..." on the Edit menu: the Documents page shows and the open dialog asks for the
// files.
void registerCommands(core::Commands& commands);

}  // namespace documents

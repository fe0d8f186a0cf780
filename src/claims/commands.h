#pragma once

// The claim pack's menu entry.

namespace core {
class Commands;
}

namespace claims {

// "Claim Pack..." on the File menu: the window asks what to claim, the pack is written with a
// progress bar and Cancel, and the user is told where it is.
void registerCommands(core::Commands& commands);

}  // namespace claims

// A SANE backend for tests ("liar"), loaded by SANE's dll backend from LD_LIBRARY_PATH: one
// device without options whose scan parameters and reads come from the environment variable
// BELONGO_LIAR, "pixels bytesPerLine depth format lines bytes count":
//   format  0 gray, 1 colour;  lines  the lines announced (-1: unknown);
//   bytes   how many bytes the scan sends before its end (0x11 each);
//   count   0 honest, 1 the first read reports a negative count, 2 the first read reports more
//           bytes than it was given room for.

#include <sane/sane.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <sstream>

namespace {

struct Lie {
    int pixels = 4, bytesPerLine = 4, depth = 8, format = 0, lines = 1;
    long long bytes = 4;
    int count = 0;
};

Lie told() {
    Lie lie;
    if (const char* text = std::getenv("BELONGO_LIAR")) {
        std::istringstream in(text);
        in >> lie.pixels >> lie.bytesPerLine >> lie.depth >> lie.format >> lie.lines >> lie.bytes >>
            lie.count;
    }
    return lie;
}

struct Scan {
    Lie lie;
    long long sent = 0;
    int reads = 0;
} scan;

SANE_Option_Descriptor optionCount{"",
                                   "Number of options",
                                   "",
                                   SANE_TYPE_INT,
                                   SANE_UNIT_NONE,
                                   sizeof(SANE_Word),
                                   SANE_CAP_SOFT_DETECT,
                                   SANE_CONSTRAINT_NONE,
                                   {}};
const SANE_Device device{"liar", "Belongo", "Liar", "virtual device"};
const SANE_Device* devices[] = {&device, nullptr};

}  // namespace

extern "C" {

SANE_Status sane_liar_init(SANE_Int* version, SANE_Auth_Callback) {
    if (version)
        *version = SANE_VERSION_CODE(1, 0, 0);
    return SANE_STATUS_GOOD;
}

void sane_liar_exit() {}

SANE_Status sane_liar_get_devices(const SANE_Device*** list, SANE_Bool) {
    *list = devices;
    return SANE_STATUS_GOOD;
}

SANE_Status sane_liar_open(SANE_String_Const, SANE_Handle* handle) {
    *handle = &scan;
    return SANE_STATUS_GOOD;
}

void sane_liar_close(SANE_Handle) {}

const SANE_Option_Descriptor* sane_liar_get_option_descriptor(SANE_Handle, SANE_Int option) {
    return option == 0 ? &optionCount : nullptr;
}

SANE_Status sane_liar_control_option(SANE_Handle, SANE_Int option, SANE_Action action, void* value,
                                     SANE_Int*) {
    if (option != 0 || action != SANE_ACTION_GET_VALUE)
        return SANE_STATUS_INVAL;
    *static_cast<SANE_Word*>(value) = 1;
    return SANE_STATUS_GOOD;
}

SANE_Status sane_liar_start(SANE_Handle) {
    scan = {told(), 0, 0};
    return SANE_STATUS_GOOD;
}

SANE_Status sane_liar_get_parameters(SANE_Handle, SANE_Parameters* p) {
    const Lie lie = told();
    p->format = lie.format == 1 ? SANE_FRAME_RGB : SANE_FRAME_GRAY;
    p->last_frame = SANE_TRUE;
    p->bytes_per_line = lie.bytesPerLine;
    p->pixels_per_line = lie.pixels;
    p->lines = lie.lines;
    p->depth = lie.depth;
    return SANE_STATUS_GOOD;
}

SANE_Status sane_liar_read(SANE_Handle, SANE_Byte* data, SANE_Int room, SANE_Int* length) {
    *length = 0;
    const long long left = scan.lie.bytes - scan.sent;
    if (left <= 0)
        return SANE_STATUS_EOF;
    const int n = int(std::min<long long>(left, room));
    std::memset(data, 0x11, size_t(n));
    scan.sent += n;
    *length = n;
    const bool first = scan.reads++ == 0;
    if (first && scan.lie.count == 1)
        *length = -1;
    else if (first && scan.lie.count == 2)
        *length = room + 4096;
    return SANE_STATUS_GOOD;
}

void sane_liar_cancel(SANE_Handle) {}

SANE_Status sane_liar_set_io_mode(SANE_Handle, SANE_Bool nonBlocking) {
    return nonBlocking ? SANE_STATUS_UNSUPPORTED : SANE_STATUS_GOOD;
}

SANE_Status sane_liar_get_select_fd(SANE_Handle, SANE_Int*) {
    return SANE_STATUS_UNSUPPORTED;
}
}

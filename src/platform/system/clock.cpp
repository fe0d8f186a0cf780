#include "clock.h"

namespace sys {

namespace {

class SystemClock final : public Clock {
public:
    // Reading the clock is cheap, turning its reading into local time is not, and a post of many
    // records asks for the time many times within one millisecond: each thread keeps the last
    // millisecond it turned.
    QDateTime now() const override {
        thread_local qint64 lastMs = -1;
        thread_local QDateTime last;
        const qint64 ms = QDateTime::currentMSecsSinceEpoch();
        if (ms != lastMs) {
            last = QDateTime::fromMSecsSinceEpoch(ms);
            lastMs = ms;
        }
        return last;
    }
};

SystemClock systemClock;
Clock* installed = &systemClock;

}  // namespace

const Clock& clock() {
    return *installed;
}

QDateTime now() {
    return installed->now();
}

QDate today() {
    return now().date();
}

Clock* setClock(Clock* clock) {
    Clock* previous = installed;
    installed = clock ? clock : &systemClock;
    return previous;
}

ScopedClock::ScopedClock(const QDateTime& start) : m_now(start), m_previous(setClock(this)) {}

ScopedClock::~ScopedClock() {
    setClock(m_previous);
}

}  // namespace sys

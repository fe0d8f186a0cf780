#include "clock.h"

namespace sys {

namespace {

class SystemClock final : public Clock {
public:
    QDateTime now() const override { return QDateTime::currentDateTime(); }
};

SystemClock systemClock;
Clock* installed = &systemClock;

}  // namespace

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

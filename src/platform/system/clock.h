#pragma once

#include <QDate>
#include <QDateTime>

#include <chrono>

namespace sys {

// Where the program learns the date and time. Everything that stamps, compares with "now" or
// names "today" asks here, so tests can pin the calendar.
class Clock {
public:
    virtual ~Clock() = default;
    // The current local date and time.
    virtual QDateTime now() const = 0;
};

// The installed clock: the system clock unless a test installed another.
const Clock& clock();
// The installed clock's time.
QDateTime now();
QDate today();

// Installs a clock (nullptr: the system clock) and returns the one it replaces. The caller keeps
// ownership and must reinstall the previous clock before destroying its own.
Clock* setClock(Clock* clock);

// A settable clock that installs itself for its lifetime and then restores the previous one.
class ScopedClock final : public Clock {
public:
    explicit ScopedClock(const QDateTime& start);
    ~ScopedClock() override;
    ScopedClock(const ScopedClock&) = delete;
    ScopedClock& operator=(const ScopedClock&) = delete;

    QDateTime now() const override { return m_now; }
    void set(const QDateTime& when) { m_now = when; }
    void advance(std::chrono::milliseconds by) { m_now = m_now.addMSecs(by.count()); }

private:
    QDateTime m_now;
    Clock* m_previous;
};

}  // namespace sys

// FServerClock: the server's time, which decides every child's day. Real time, unless the server was
// started with --trusted-clock device (tests and demos on a virtual clock): then the latest clock a
// device reported in a flush is the server's clock for every route, and real time only until the
// first such report.
#pragma once

#include <atomic>

class FServerClock
{
public:
    explicit FServerClock(bool bInTrustDevice) : bTrustDevice(bInTrustDevice) {}

    // Unix seconds.
    double Now() const;
    // A flush's clock; kept only when the device's clock is trusted.
    void Report(double DeviceClock);
    bool TrustsDevice() const { return bTrustDevice; }

private:
    const bool bTrustDevice;
    std::atomic<double> DeviceClock{0.0};
    std::atomic<bool> bReported{false};
};

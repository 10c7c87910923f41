// The information page's probes: processor text, installed memory, operating system name, and
// the limits below which memory and free space show in red.
#pragma once

#include <QString>

namespace console {

inline constexpr qint64 kLowMemoryBytes = 2147483648LL;    // 2 GiB
inline constexpr qint64 kLowSpaceBytes = 10737418240LL;     // 10 GiB

inline bool isLowMemory(qint64 bytes) { return bytes < kLowMemoryBytes; }
inline bool isLowSpace(qint64 bytes) { return bytes < kLowSpaceBytes; }

// The Windows name for a version number pair; on 6.2 the registry's "CurrentVersion" 6.3 with a
// build above 10239 means Windows 10 (the version query lies there). `unchanged` for other pairs.
QString windowsName(int major, int minor, const QString& registryCurrentVersion,
                    const QString& registryBuild, const QString& unchanged);

// The "model name" of the first processor in a cpuinfo text; empty when there is none.
QString cpuDescription(const QString& cpuinfoPath = QStringLiteral("/proc/cpuinfo"));

// Installed memory in bytes: the online memory blocks of the memory folder times their size (the
// installed size), else MemTotal of the meminfo text, which the kernel's reservations make smaller;
// -1 when neither can be read.
qint64 installedMemory(const QString& meminfoPath = QStringLiteral("/proc/meminfo"),
                       const QString& memoryBlocksDir = QStringLiteral("/sys/devices/system/memory"));

// The OS's own name (PRETTY_NAME of os-release, else NAME, else "Linux") and the build shown
// after it (the kernel release).
QString osName(const QString& osReleasePath = QStringLiteral("/etc/os-release"));
QString osBuild();

}  // namespace console

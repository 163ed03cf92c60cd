#pragma once
// Failures the portable code of this layer detects itself, as codes in the system's own
// numbering, so that every CPlatformFileException carries a code that OsErrorText explains.
// Internal to the platform layer.

namespace ZENIT::PLATFORM {

int NegativeSeekError() noexcept;  // a position before the start of a file

}  // namespace ZENIT::PLATFORM

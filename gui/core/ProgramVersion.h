// The desktop program's version, which its title shows and the update check sends.
#pragma once

namespace qorv {

// Major × 1,000,000 + minor × 10,000.
inline constexpr int kProgramVersion = 4190000;

} // namespace qorv

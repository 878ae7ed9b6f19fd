// Random names made of pieces, for tests that check an order or a lookup over many awkward names.
#pragma once

#include <random>
#include <string>
#include <vector>

namespace qorv::test {

// Appends names of one to maxPieces pieces drawn from pieces, each after prefix, until names holds count
// names; the same seed always gives the same names.
inline void AddRandomNames(std::vector<std::string>& names, std::size_t count, const std::vector<std::string>& pieces,
                           std::uint32_t seed, int maxPieces, const std::string& prefix = {}) {
    std::mt19937 random(seed);
    while (names.size() < count) {
        std::string name = prefix;
        const int pieceCount = 1 + static_cast<int>(random() % static_cast<unsigned>(maxPieces));
        for (int k = 0; k < pieceCount; ++k)
            name += pieces[random() % pieces.size()];
        names.push_back(name);
    }
}

} // namespace qorv::test

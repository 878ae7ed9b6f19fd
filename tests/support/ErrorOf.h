// The message of the exception a call raises, so that a test compares whole messages.
#pragma once

#include <exception>
#include <string>

namespace qorv::test {

// "(no error)" when the call raises nothing.
template <typename F> std::string ErrorOf(F&& call) {
    try {
        call();
    } catch (const std::exception& error) {
        return error.what();
    }
    return "(no error)";
}

} // namespace qorv::test

#pragma once
// The reader's test hooks for one scope: set when made, taken away on every way out,
// so that a failing assertion between them cannot leave them to the tests after it.

#include "LineReader.h"

#include <cstddef>
#include <functional>
#include <utility>

namespace testsupport {

class ReaderHooks {
public:
    // `bufferSize`: the readers' buffer (0: the usual one); `fill`: runs before each
    // refill of a reader's buffer.
    explicit ReaderHooks(std::size_t bufferSize, std::function<void()> fill = {})
    {
        tervalia::LineReader::SetBufferSizeForTests(bufferSize);
        tervalia::LineReader::SetFillHookForTests(std::move(fill));
    }
    ~ReaderHooks()
    {
        tervalia::LineReader::SetFillHookForTests({});
        tervalia::LineReader::SetBufferSizeForTests(0);
    }
    ReaderHooks(const ReaderHooks&) = delete;
    ReaderHooks& operator=(const ReaderHooks&) = delete;
};

} // namespace testsupport

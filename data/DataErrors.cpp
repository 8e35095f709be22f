#include "DataErrors.h"

#include <string>

namespace tervalia {
namespace {

class Category final : public std::error_category {
public:
    const char* name() const noexcept override { return "tervalia-data"; }
    std::string message(int value) const override
    {
        switch (static_cast<DataErrc>(value)) {
        case DataErrc::NotRegularFile: return "Not a regular file";
        case DataErrc::SameFile: return "Source and output are the same file";
        case DataErrc::ShortWrite: return "Short write";
        case DataErrc::FileShrank: return "File shrank while being read";
        case DataErrc::Busy: return "File is locked by another program";
        case DataErrc::HiddenByEndMark: return "An end mark stands before other lines";
        case DataErrc::NoThread: return "No thread could be started to wait for the file";
        case DataErrc::ForeignTail: return "The file ends in a cut-off line this program did not write";
        case DataErrc::OtherHardLinks:
            return "File has other hard links, which a new file in its place would leave with the old text";
        }
        return "Unknown error";
    }
};

} // namespace

const std::error_category& DataCategory() noexcept
{
    static const Category category;
    return category;
}

} // namespace tervalia

/*
 * Builds the exception for a failed file operation, pairing the error number with a Japanese
 * message that has its own wording for codes 2 to 5.
 */
#include "settings_file.h"

namespace
{

std::string otherMessage(int errorCode)
{
    return "I/O エラー (" + std::to_string(errorCode) + ")";
}

std::string messageFor(int errorCode)
{
    switch (errorCode) {
    case 2:
        return "ファイルが見つかりません";
    case 3:
        return "不正なファイル名です";
    case 4:
        return "オープンしたファイルが多すぎます";
    case 5:
        return "ファイルへのアクセスが拒否されました";
    default:
        return otherMessage(errorCode);
    }
}

} // namespace

EInOutError::EInOutError(int errorCode)
    : std::runtime_error(messageFor(errorCode))
    , ErrorCode(errorCode)
{
}

EInOutError::EInOutError(int errorCode, const std::string &message)
    : std::runtime_error(message)
    , ErrorCode(errorCode)
{
}

EInOutError EInOutError::OtherCause(int osError)
{
    // Skips the table, whose numbers are Windows ones: errno 5 on Linux is an I/O error, not
    // access denied.
    return EInOutError(osError, otherMessage(osError));
}

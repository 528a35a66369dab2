// The bank's statement over bytes from outside. Whatever the bytes, the reader gives a
// statement that keeps its promises, never a crash: a recognised file or a warning
// saying why not, no document without its date, and every warning naming where.
#include "payment/bankstatement.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const BankStatement statement = ReadBankStatement(bytes);
    if (!statement.recognised && (!statement.documents.isEmpty() || !statement.balances.isEmpty()))
        std::abort(); // sections read from a file that is no statement
    if (statement.ok() != (!statement.balances.isEmpty() || !statement.documents.isEmpty()))
        std::abort();
    for (const StatementDocument &document : statement.documents)
        if (!document.date.isValid() || document.amount < 0 || document.section.line < 2)
            std::abort(); // a document the reader should have left out
    for (const StatementBalance &balance : statement.balances)
        if (balance.account.isEmpty() || !balance.from.isValid() || balance.to < balance.from)
            std::abort();
    if (statement.encoding.isEmpty())
        std::abort();
    return 0;
}

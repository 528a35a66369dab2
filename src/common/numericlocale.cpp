#include "common/numericlocale.h"

#include <clocale>
#include <locale.h>

void UseCNumericLocale() {
    std::setlocale(LC_NUMERIC, "C");
}

CNumericLocaleScope::CNumericLocaleScope() {
    const locale_t current = uselocale(nullptr);
    // A copy of the thread's locale with only its numbers changed; the copy is needed
    // because newlocale may change the locale it is given, and the global one must stay.
    const locale_t copy = duplocale(current);
    if (!copy)
        return;
    const locale_t own = newlocale(LC_NUMERIC_MASK, "C", copy);
    if (!own) {
        freelocale(copy);
        return;
    }
    m_own = own;
    m_previous = uselocale(own);
}

CNumericLocaleScope::~CNumericLocaleScope() {
    if (!m_own)
        return;
    uselocale(static_cast<locale_t>(m_previous));
    freelocale(static_cast<locale_t>(m_own));
}

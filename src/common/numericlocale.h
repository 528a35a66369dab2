#pragma once

// Files are written with a full stop before the decimals whatever the user's locale:
// the C library formats numbers by its numeric locale, which Qt's start-up takes from
// the environment (ru_RU writes "0,7"). What the user sees is formatted by QLocale,
// which reads the environment by itself and is not touched here.

// Sets the process's numeric locale to "C"; called right after the application object
// is made, as that object sets every locale category from the environment.
void UseCNumericLocale();

// The C numeric locale for the calling thread while the object lives, whatever the
// process's locale: for code that hands numbers to a C library that writes a file.
class CNumericLocaleScope {
public:
    CNumericLocaleScope();
    ~CNumericLocaleScope();
    CNumericLocaleScope(const CNumericLocaleScope &) = delete;
    CNumericLocaleScope &operator=(const CNumericLocaleScope &) = delete;

private:
    void *m_previous = nullptr; // the thread's locale_t before
    void *m_own = nullptr;      // the locale_t made here
};

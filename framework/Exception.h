// Exceptions the framework raises.
#pragma once

#include <exception>

class CException : public std::exception {
public:
    const char* what() const noexcept override { return "framework exception"; }
};

// A drawing tool or other system resource could not be created.
class CResourceException : public CException {
public:
    const char* what() const noexcept override { return "a system resource could not be created"; }
};

[[noreturn]] void AfxThrowResourceException();

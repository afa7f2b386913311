// SPDX-License-Identifier: LicenseRef-Tarvelsoft-Proprietary
// UniqueHandle: owns a Win32 kernel object handle and closes it once.
#pragma once

#include <windows.h>

#include <utility>

// Owns a kernel object handle (process, thread, snapshot, file). Both null and
// INVALID_HANDLE_VALUE mean none, as the Win32 calls return one or the other on failure.
class UniqueHandle {
public:
    UniqueHandle() = default;
    explicit UniqueHandle(HANDLE handle) : m_handle(handle) {}
    ~UniqueHandle() { Reset(); }
    UniqueHandle(UniqueHandle&& other) noexcept : m_handle(other.Release()) {}
    UniqueHandle& operator=(UniqueHandle&& other) noexcept
    {
        if (this != &other)
            Reset(other.Release());
        return *this;
    }
    UniqueHandle(const UniqueHandle&) = delete;
    UniqueHandle& operator=(const UniqueHandle&) = delete;

    HANDLE Get() const { return m_handle; }
    explicit operator bool() const
    {
        return m_handle != nullptr && m_handle != INVALID_HANDLE_VALUE;
    }
    HANDLE Release() { return std::exchange(m_handle, nullptr); }
    void Reset(HANDLE handle = nullptr)
    {
        if (*this)
            ::CloseHandle(m_handle);
        m_handle = handle;
    }

private:
    HANDLE m_handle = nullptr;
};

// A Win32 module handle from LoadLibraryW, freed once.
class UniqueLibrary {
public:
    explicit UniqueLibrary(HMODULE module) : m_module(module) {}
    ~UniqueLibrary()
    {
        if (m_module != nullptr)
            ::FreeLibrary(m_module);
    }
    UniqueLibrary(const UniqueLibrary&) = delete;
    UniqueLibrary& operator=(const UniqueLibrary&) = delete;
    HMODULE Get() const { return m_module; }

private:
    HMODULE m_module;
};

// A function of a system library looked up by name at run time; null when the system lacks it.
template <typename Fn>
Fn LookUpFunction(HMODULE module, const char* name)
{
    if (module == nullptr)
        return nullptr;
    // GetProcAddress gives a generic function pointer; the caller names the real type.
    return reinterpret_cast<Fn>(reinterpret_cast<void*>(::GetProcAddress(module, name)));
}

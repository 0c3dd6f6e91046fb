// TOptional<T>: a value and a set flag. While unset, no T exists in the storage; GetValue() on an
// unset optional is a contract violation.
//
//   TOptional<double> ReminderTime;     // unset
//   ReminderTime = Now + 60.0;          // set
//   if (ReminderTime.IsSet()) { ... ReminderTime.GetValue() ... }
#pragma once

#include "CoreTypes.h"
#include "Misc/AssertionMacros.h"

#include <new>
#include <utility>

template <typename T> class TOptional
{
public:
    TOptional() = default;
    TOptional(const T& Value) { Emplace(Value); }
    TOptional(T&& Value) { Emplace(std::move(Value)); }

    TOptional(const TOptional& Other)
    {
        if (Other.bIsSet)
        {
            Emplace(Other.GetValue());
        }
    }
    TOptional(TOptional&& Other)
    {
        if (Other.bIsSet)
        {
            Emplace(std::move(Other.GetValue()));
        }
    }
    ~TOptional() { Reset(); }

    TOptional& operator=(const TOptional& Other)
    {
        if (this != &Other)
        {
            Reset();
            if (Other.bIsSet)
            {
                Emplace(Other.GetValue());
            }
        }
        return *this;
    }
    TOptional& operator=(TOptional&& Other)
    {
        if (this != &Other)
        {
            Reset();
            if (Other.bIsSet)
            {
                Emplace(std::move(Other.GetValue()));
            }
        }
        return *this;
    }
    TOptional& operator=(const T& Value)
    {
        Reset();
        Emplace(Value);
        return *this;
    }
    TOptional& operator=(T&& Value)
    {
        Reset();
        Emplace(std::move(Value));
        return *this;
    }

    template <typename... ArgTypes> T& Emplace(ArgTypes&&... Args)
    {
        Reset();
        T* Value = ::new (static_cast<void*>(Storage)) T(std::forward<ArgTypes>(Args)...);
        bIsSet = true;
        return *Value;
    }

    void Reset()
    {
        if (bIsSet)
        {
            bIsSet = false;
            GetValueUnchecked().~T();
        }
    }

    bool IsSet() const { return bIsSet; }
    explicit operator bool() const { return bIsSet; }

    T& GetValue()
    {
        checkf(bIsSet, "GetValue called on an unset TOptional; test IsSet() first");
        return GetValueUnchecked();
    }
    const T& GetValue() const
    {
        checkf(bIsSet, "GetValue called on an unset TOptional; test IsSet() first");
        return GetValueUnchecked();
    }
    T* operator->() { return &GetValue(); }
    const T* operator->() const { return &GetValue(); }
    T& operator*() { return GetValue(); }
    const T& operator*() const { return GetValue(); }

    // The value when set, else Default.
    const T& Get(const T& Default) const { return bIsSet ? GetValueUnchecked() : Default; }

    friend bool operator==(const TOptional& Left, const TOptional& Right)
    {
        if (Left.bIsSet != Right.bIsSet)
        {
            return false;
        }
        return !Left.bIsSet || Left.GetValueUnchecked() == Right.GetValueUnchecked();
    }

private:
    T& GetValueUnchecked() { return *std::launder(reinterpret_cast<T*>(Storage)); }
    const T& GetValueUnchecked() const { return *std::launder(reinterpret_cast<const T*>(Storage)); }

    alignas(T) unsigned char Storage[sizeof(T)];
    bool bIsSet = false;
};

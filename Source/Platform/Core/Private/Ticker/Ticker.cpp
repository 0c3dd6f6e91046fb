#include "Ticker/Ticker.h"

#include "Misc/AssertionMacros.h"

#include <new>
#include <utility>

FTSTicker& FTSTicker::GetCoreTicker()
{
    alignas(FTSTicker) static unsigned char Storage[sizeof(FTSTicker)];
    static FTSTicker* const CoreTicker = ::new (Storage) FTSTicker();
    return *CoreTicker;
}

FTSTicker::~FTSTicker()
{
    checkf(!bTicking, "An FTSTicker was destroyed from inside its own Tick");
    // Cut every entry loose first: destructors of what the delegates hold may call RemoveTicker.
    for (const TSharedPtr<FElement>& Element : Elements)
    {
        Element->Owner = nullptr;
    }
    NumLive = 0;
    NumRemovedInArray = 0;
    TArray<TSharedPtr<FElement>> Released(std::move(Elements));
}

FTSTicker::FDelegateHandle FTSTicker::AddTicker(const FTickerDelegate& InDelegate, float InDelay)
{
    checkf(InDelegate.IsBound(), "AddTicker: the delegate must be bound");
    checkf(InDelay >= 0.0f, "AddTicker: the delay must not be negative");
    TSharedRef<FElement> Element = MakeShared<FElement>();
    Element->Delegate = InDelegate;
    Element->DelayTime = InDelay;
    Element->FireTime = CurrentTime + InDelay;
    Element->Owner = this;
    Elements.Add(Element);
    ++NumLive;
    return FDelegateHandle(Element);
}

void FTSTicker::RemoveTicker(FDelegateHandle Handle)
{
    if (TSharedPtr<FElement> Element = Handle.Pin())
    {
        if (FTSTicker* Owner = Element->Owner)
        {
            Owner->Remove(*Element);
            Owner->SweepRemoved();
        }
    }
}

void FTSTicker::Remove(FElement& Element)
{
    check(Element.Owner == this && NumLive > 0);
    Element.Owner = nullptr;
    --NumLive;
    ++NumRemovedInArray;
}

void FTSTicker::Tick(float DeltaTime)
{
    checkf(!bTicking, "FTSTicker::Tick is not re-entrant");
    bTicking = true;
    CurrentTime += DeltaTime;

    // Entries added by the callbacks go past this count and wait for the next Tick. Nothing leaves the
    // array during the walk, so each element stays alive while it is called, even if the array grows.
    const int32 NumToVisit = Elements.Num();
    for (int32 Index = 0; Index < NumToVisit; ++Index)
    {
        FElement* Element = Elements[Index].Get();
        if (Element->Owner != this || Element->FireTime > CurrentTime)
        {
            continue;
        }
        // A delegate bound to a shared object that is gone can never run again.
        const bool bKeep = Element->Delegate.IsBound() && Element->Delegate.Execute(DeltaTime);
        if (Element->Owner != this)
        {
            continue; // removed itself during the call
        }
        if (bKeep)
        {
            Element->FireTime = CurrentTime + Element->DelayTime;
        }
        else
        {
            Remove(*Element);
        }
    }

    bTicking = false;
    SweepRemoved();
}

void FTSTicker::SweepRemoved()
{
    if (bTicking || bSweeping)
    {
        return;
    }
    bSweeping = true;
    while (NumRemovedInArray > 0)
    {
        // Removed entries move to the back, the rest keep their order; nothing is destroyed yet.
        int32 Kept = 0;
        for (int32 Index = 0; Index < Elements.Num(); ++Index)
        {
            if (Elements[Index]->Owner == this)
            {
                if (Kept != Index)
                {
                    std::swap(Elements[Kept], Elements[Index]);
                }
                ++Kept;
            }
        }
        // Each one leaves the array before it dies, so a destructor that adds or removes entries sees a
        // consistent array; an entry it adds stops this pass and the outer loop starts another.
        while (!Elements.IsEmpty() && Elements.Last()->Owner != this)
        {
            TSharedPtr<FElement> Dead = std::move(Elements.Last());
            Elements.RemoveAt(Elements.Num() - 1);
            --NumRemovedInArray;
            Dead.Reset();
        }
    }
    bSweeping = false;
}

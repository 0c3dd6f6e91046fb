// FChildFigures: where a child stands now, read from the API's form of a child (GET /v1/children),
// and the texts the overview and the child's page show for it.
#pragma once

#include "Web/Catalog/PageTexts.h"

#include <nlohmann/json.hpp>

#include <optional>
#include <string>

struct FChildFigures
{
    std::string Id;
    std::string Name;
    std::string Zone;
    int64_t PlayedTodayMinutes = 0;
    int64_t BonusToday = 0;
    std::optional<int64_t> BudgetToday;
    std::optional<int64_t> MinutesLeft;
    bool bLimited = true;
    bool bWindowClosed = false;
    int64_t WeekMinutes = 0;
    // The device it plays on now, when it does.
    std::optional<std::string> PlayingOn;

    static FChildFigures Of(const nlohmann::json& Child);
};

std::string MinutesText(const FPageTexts& Texts, int64_t Minutes);
// "45 min", "no limit", "not allowed now".
std::string LeftText(const FPageTexts& Texts, const FChildFigures& Figures);
std::string PlayingText(const FPageTexts& Texts, const FChildFigures& Figures);

// The chart of a child's last 7 or 30 days, drawn by the server as SVG: a bar per day stacked per
// device, the day's budget as a line; and the same figures as a table, for readers of the page
// that cannot see the chart.
#pragma once

#include "Web/Catalog/PageTexts.h"
#include "Web/Html/HtmlWriter.h"

#include <nlohmann/json.hpp>

// History: GET /v1/children/{id}/history's answer; Child: the child's form, for its budgets.
void HistoryChart(FHtmlWriter& Html, const FPageTexts& Texts, const nlohmann::json& History,
                  const nlohmann::json& Child);

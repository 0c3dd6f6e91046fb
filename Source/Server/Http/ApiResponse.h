// FApiResponse: what a route answers: a status, a JSON body and any extra headers. An error's body
// is {"error": "...", "field": "..."}, the field only when one is to blame.
//
//   return FApiResponse::Error(400, "minutes must be 1 to 240", "minutes");
#pragma once

#include <nlohmann/json.hpp>

#include <string>
#include <utility>
#include <vector>

struct FApiError
{
    int Status = 400;
    std::string Message;
    std::string Field;
};

struct FApiResponse
{
    int Status = 200;
    nlohmann::json Body = nlohmann::json::object();
    std::vector<std::pair<std::string, std::string>> Headers;

    static FApiResponse Json(nlohmann::json Body, int Status = 200)
    {
        FApiResponse Response;
        Response.Status = Status;
        Response.Body = std::move(Body);
        return Response;
    }
    static FApiResponse Error(int Status, std::string Message, std::string Field = {})
    {
        return FromError(FApiError{Status, std::move(Message), std::move(Field)});
    }
    static FApiResponse FromError(const FApiError& Error)
    {
        FApiResponse Response;
        Response.Status = Error.Status;
        Response.Body = {{"error", Error.Message}};
        if (!Error.Field.empty())
        {
            Response.Body["field"] = Error.Field;
        }
        return Response;
    }
    // The store could not finish the call; nothing it was asked changed.
    static FApiResponse StoreUnavailable() { return Error(503, "the store is unavailable, try again"); }
};

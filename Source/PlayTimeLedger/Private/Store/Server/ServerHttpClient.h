// FServerHttpClient: JSON over HTTP(S) to the family server with libcurl: one easy handle, reused, so
// its connection stays open between flushes (keep-alive). Connects within ConnectTimeoutSeconds and
// gives up on a call after TotalTimeoutSeconds, or within a few milliseconds of the abort flag.
//
//   FServerHttpClient Http(TEXT("http://127.0.0.1:8470"));
//   FServerHttpAnswer Answer;
//   if (Http.Post("/v1/device/flush", Body, &Token, Answer, Error) && Answer.Status == 200) { ... }
//
// One thread at a time (the writer's). The token goes only into the request's Authorization header,
// never into an error text. Only http and https, no redirects.
#pragma once

#include "Strings/String.h"
#include "Strings/Utf8String.h"

#include <atomic>
#include <string>

struct FServerHttpAnswer
{
    long Status = 0;
    std::string Body;
};

class FServerHttpClient
{
public:
    static constexpr double ConnectTimeoutSeconds = 3.0;
    static constexpr double TotalTimeoutSeconds = 10.0;
    // Larger answers are refused: a flush of every user for 37 days stays far below it.
    static constexpr size_t MaxAnswerBytes = 8u << 20;

    explicit FServerHttpClient(const FString& InBaseUrl);
    ~FServerHttpClient();
    FServerHttpClient(const FServerHttpClient&) = delete;
    FServerHttpClient& operator=(const FServerHttpClient&) = delete;

    void SetAbortFlag(const std::atomic<bool>* Flag) { AbortFlag = Flag; }

    // True when an answer came, whatever its status; false with OutError when none did. Token may be null.
    bool Post(const char* Path, const std::string& Body, const FUtf8String* Token, FServerHttpAnswer& OutAnswer,
              FString& OutError);
    // Drops the connection; the next Post opens one.
    void Disconnect();

    // BaseUrl without a user name or password it may carry, for log lines.
    static FString WithoutCredentials(const FString& Url);

private:
    bool EnsureHandle(FString& OutError);

    const FUtf8String BaseUrl;
    void* Handle = nullptr;
    const std::atomic<bool>* AbortFlag = nullptr;
};

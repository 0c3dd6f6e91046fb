/*
 * Sends one JSON body by HTTP POST and collects the answer's status and text through a libcurl
 * easy handle made on first use. Post fills in the handle's options anew for each call, then
 * blocks in curl_easy_perform while Receive gathers the body and Progress watches the abort flag.
 * The handle outlives the call so that its connection can serve the next one, until Disconnect or
 * the destructor ends it.
 */
#include "Store/Server/ServerHttpClient.h"

#include <curl/curl.h>

#include <mutex>

namespace
{
// Body points into the caller's answer; bTooLarge lets Post tell the size limit from other write
// errors.
struct FReceived
{
    std::string* Body;
    bool bTooLarge = false;
};

size_t Receive(char* Data, size_t Size, size_t Count, void* User)
{
    FReceived& Received = *static_cast<FReceived*>(User);
    const size_t Bytes = Size * Count;
    // Tested before appending, so Body holds at most 8,388,608 bytes: 8,388,000 held plus 1,000
    // new is refused. Returning a count other than Bytes makes libcurl end the transfer.
    if (Received.Body->size() + Bytes > FServerHttpClient::MaxAnswerBytes)
    {
        Received.bTooLarge = true;
        return 0;
    }
    Received.Body->append(Data, Bytes);
    return Bytes;
}

// Called often during a transfer, also while it waits: a set flag ends it.
int Progress(void* User, curl_off_t, curl_off_t, curl_off_t, curl_off_t)
{
    const std::atomic<bool>* Flag = static_cast<const std::atomic<bool>*>(User);
    return Flag && Flag->load(std::memory_order_relaxed) ? 1 : 0;
}

// Not thread-safe itself, so once per process, before the first handle.
void InitializeCurlOnce()
{
    static std::once_flag Once;
    std::call_once(Once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}
} // namespace

FServerHttpClient::FServerHttpClient(const FString& InBaseUrl) : BaseUrl(InBaseUrl.ToUtf8()) {}

FServerHttpClient::~FServerHttpClient()
{
    Disconnect();
}

void FServerHttpClient::Disconnect()
{
    if (Handle)
    {
        curl_easy_cleanup(static_cast<CURL*>(Handle));
        Handle = nullptr;
    }
}

bool FServerHttpClient::EnsureHandle(FString& OutError)
{
    if (Handle)
    {
        return true;
    }
    InitializeCurlOnce();
    Handle = curl_easy_init();
    if (!Handle)
    {
        OutError = FString(TEXT("libcurl could not start"));
        return false;
    }
    return true;
}

bool FServerHttpClient::Post(const char* Path, const std::string& Body, const FUtf8String* Token,
                             FServerHttpAnswer& OutAnswer, FString& OutError)
{
    OutAnswer = FServerHttpAnswer();
    if (!EnsureHandle(OutError))
    {
        return false;
    }
    CURL* Curl = static_cast<CURL*>(Handle);
    // Clears the last call's options, among them pointers to locals that are gone, but keeps the
    // live connection.
    curl_easy_reset(Curl);
    const std::string Url = std::string(BaseUrl.Get()) + Path;
    curl_slist* Headers = curl_slist_append(nullptr, "Content-Type: application/json");
    Headers = curl_slist_append(Headers, "Accept: application/json");
    if (Token)
    {
        const std::string Authorization = std::string("Authorization: Bearer ") + Token->Get();
        // curl_slist_append copies the text, so Authorization may end with this block.
        Headers = curl_slist_append(Headers, Authorization.c_str());
    }
    FReceived Received{&OutAnswer.Body};
    char ErrorText[CURL_ERROR_SIZE] = {};
    curl_easy_setopt(Curl, CURLOPT_URL, Url.c_str());
    curl_easy_setopt(Curl, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(Curl, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(Curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(Curl, CURLOPT_TCP_KEEPALIVE, 1L);
    curl_easy_setopt(Curl, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(ConnectTimeoutSeconds * 1000.0));
    curl_easy_setopt(Curl, CURLOPT_TIMEOUT_MS, static_cast<long>(TotalTimeoutSeconds * 1000.0));
    curl_easy_setopt(Curl, CURLOPT_HTTPHEADER, Headers);
    curl_easy_setopt(Curl, CURLOPT_POST, 1L);
    // libcurl keeps only the pointer, so Body must stay unchanged until curl_easy_perform returns.
    curl_easy_setopt(Curl, CURLOPT_POSTFIELDS, Body.data());
    curl_easy_setopt(Curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(Body.size()));
    curl_easy_setopt(Curl, CURLOPT_WRITEFUNCTION, &Receive);
    curl_easy_setopt(Curl, CURLOPT_WRITEDATA, &Received);
    curl_easy_setopt(Curl, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(Curl, CURLOPT_XFERINFOFUNCTION, &Progress);
    curl_easy_setopt(Curl, CURLOPT_XFERINFODATA, AbortFlag);
    curl_easy_setopt(Curl, CURLOPT_ERRORBUFFER, ErrorText);
    const CURLcode Result = curl_easy_perform(Curl);
    // The header list and ErrorText end with this call while the handle lives on, so it must let
    // go of both.
    curl_easy_setopt(Curl, CURLOPT_HTTPHEADER, nullptr);
    curl_slist_free_all(Headers);
    curl_easy_setopt(Curl, CURLOPT_ERRORBUFFER, nullptr);
    if (Result != CURLE_OK)
    {
        // Order matters: a refused size reaches libcurl as a mere write error, so the flag is
        // asked first.
        const char* Why = Received.bTooLarge                    ? "the answer was too large"
                          : Result == CURLE_ABORTED_BY_CALLBACK ? "given up: the ledger is stopping"
                          : ErrorText[0]                        ? ErrorText
                                                                : curl_easy_strerror(Result);
        OutError = FString::FromUtf8(Why);
        OutAnswer = FServerHttpAnswer();
        return false;
    }
    curl_easy_getinfo(Curl, CURLINFO_RESPONSE_CODE, &OutAnswer.Status);
    return true;
}

FString FServerHttpClient::WithoutCredentials(const FString& Url)
{
    const int32 Scheme = Url.Find(TEXT("://"));
    const int32 HostStart = Scheme == INDEX_NONE ? 0 : Scheme + 3;
    int32 HostEnd = Url.Len();
    for (int32 Index = HostStart; Index < Url.Len(); ++Index)
    {
        if (Url[Index] == TEXT('/') || Url[Index] == TEXT('?') || Url[Index] == TEXT('#'))
        {
            HostEnd = Index;
            break;
        }
    }
    int32 At = INDEX_NONE;
    for (int32 Index = HostStart; Index < HostEnd; ++Index)
    {
        At = Url[Index] == TEXT('@') ? Index : At;
    }
    return At == INDEX_NONE ? Url : Url.Left(HostStart) + Url.Mid(At + 1);
}

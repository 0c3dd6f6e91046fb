/*
 * Stores the id, first reminder time and starting reward rate its creator passes in; the three
 * warning texts start empty.
 */
#include "PlayTimeLimitUser.h"

FPlayTimeLimitUser::FPlayTimeLimitUser(const FUniqueNetIdRef& InUserId,
                                       const FPlayTimeLimitOptionalTime& InNextNotificationTime,
                                       float InLastKnownRewardRate)
    : UserId(InUserId), NextNotificationTime(InNextNotificationTime), LastKnownRewardRate(InLastKnownRewardRate)
{}

FPlayTimeLimitUser::~FPlayTimeLimitUser() = default;

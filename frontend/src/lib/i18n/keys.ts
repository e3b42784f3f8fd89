// Every key of the translation table, in table order. Both catalogues are keyed by this union, so
// a key missing from either language, or one that is not listed here, fails the type check.
export const translationKeys = [
  // Navigation
  'dashboard', 'reports', 'activityHistory', 'overview', 'profile', 'methodology', 'settings',
  'about', 'dashboardDesc', 'reportsDesc', 'activityHistoryDesc', 'overviewDesc', 'profileDesc',
  'methodologyDesc', 'settingsDesc', 'aboutDescShort',
  // Status and header
  'trackingPaused', 'awayIdle', 'activeWindow', 'pausedNotice', 'afkFor', 'session', 'exportCsv',
  'refresh', 'exitApp', 'themeSystem', 'themeLight', 'themeDark',
  // Day navigation and key figures
  'today', 'liveToday', 'prevDay', 'nextDay', 'earliestRecordedReached', 'dayAnalysisSubtitle',
  'activeWorkTime', 'awayIdleTime', 'focusScore', 'longestCoreWorkStreak', 'topApplication',
  'topWebsite', 'ofTrackedTime', 'afkBreak', 'noBreaks', 'activeVsAfkRatio', 'noActivityRecorded',
  'consecutiveStreak', 'noStreak', 'noData', 'contextSwitching', 'deepFlowLabel',
  'balancedFlowLabel', 'fragmentedFlowLabel', 'dailyGoalProgress', 'goalCompleted',
  'goalMeasuring',
  // Dashboard sections
  'hourlyDistribution', 'hourlySubtitle', 'totalActive', 'noActiveTimeHour',
  'topApplicationsTitle', 'topAppsSubtitle', 'sessionsCount', 'noAppsRecorded', 'webActivityTitle',
  'webActivitySubtitle', 'noWebsitesDetected', 'browserNavigation', 'otherWebsites',
  'categoryDistributionTitle', 'categoryDistributionSubtitle', 'noCategoriesRecorded',
  // Categories
  'catCoreWork', 'catAILLMs', 'catResearchReading', 'catKnowledgeAI', 'catCommunication',
  'catLeisureSocial', 'catGaming', 'catOther', 'catIdle', 'eightCategories', 'totalTrackedTime',
  // Day types
  'dayTypeHardWork', 'dayTypeLazyWork', 'dayTypeLightDay', 'dayTypeZenMaster', 'dayTypeOnlineDay',
  'dayTypeOfflineDay',
  // Reports
  'reportsSubtitle', 'weekTab', 'monthTab', 'prevWeek', 'nextWeek', 'prevMonth', 'nextMonth',
  'dailyAverage', 'peakDay', 'bestDayStreak', 'activeDays', 'dailyActivityDistribution',
  'dailyDistributionSubtitle', 'dailyDetails', 'dateCol', 'activeTimeCol', 'longestStreakCol',
  'topAppCol', 'dayTypeCol',
  // Activity history
  'historySubtitle', 'hideUnder5s', 'newestFirst', 'totalEvents', 'searchPlaceholder',
  'allCategories', 'rowsPerPage', 'page', 'of', 'timeCol', 'appCol', 'titleCol', 'categoryCol',
  'durationCol', 'statusActive', 'statusAway', 'noMatchingEvents',
  // Settings
  'langSectionTitle', 'langSectionSubtitle', 'themeSectionTitle', 'themeSectionSubtitle',
  'paletteLabel', 'paletteDefault', 'paletteOcean', 'paletteForest', 'paletteSunset',
  'paletteAmber', 'paletteCyberpunk', 'paletteNord', 'paletteDracula', 'paletteCatppuccin',
  'paletteTokyoNight', 'paletteRosePine', 'paletteGruvbox', 'trackingSectionTitle',
  'idleThresholdDesc', 'seconds', 'minutes', 'startupSectionTitle', 'startupSectionSubtitle',
  'autostartLabel', 'autostartLabelWin', 'autostartDesc', 'pauseTrackingLabel',
  'trackingActiveStatus', 'trackingPausedStatus', 'pauseButton', 'resumeButton',
  'cloudBackupTitle', 'cloudBackupSubtitle', 'googleConnectBtn', 'googleDisconnectBtn',
  'googleNotConnectedStatus', 'googleLastBackup', 'googleBackupNow', 'googleRestoreLatest',
  'googleScheduleLabel', 'scheduleOnExit', 'scheduleDaily', 'scheduleWeekly', 'scheduleOff',
  'exportQlbak', 'exportQlbakDesc', 'importQlbak', 'importQlbakDesc', 'filterAllDevices',
  'importSuccess', 'backupSuccess', 'restoreSuccess', 'statusConnected', 'dataManagementTitle',
  'dataManagementSubtitle', 'exportCsvDesc', 'clearDataDesc', 'clearDataButton',
  'settingsSavedSuccess',
  // About
  'privacyFirstBadge', 'nativeEngineBadge', 'aboutDesc', 'featureZeroExtension',
  'featureUnifiedCategories', 'featureDeepWorkStreak', 'featureLocalPrivacy',
  // Day timeline
  'timelineTitle', 'timelineSubtitle', 'noActivityTimeline', 'noWindowTitle', 'hoverDomainLabel',
  // Profile
  'profileTitle', 'profileSubtitle', 'avatar', 'avatarUploadHint', 'uploadAvatar', 'removeAvatar',
  'fullName', 'professionalRole', 'company', 'bio', 'dailyTarget', 'hoursPerDay', 'saveProfile',
  'saving', 'profileSaved', 'viewOverviewBtn', 'localStorageNotice',
  // Overview
  'overviewTitle', 'overviewSubtitle', 'exportInfographic', 'exporting', 'exportSuccessToast',
  'totalActiveTracked', 'totalDaysTracked', 'allTimeBestStreak', 'allTimeLongestFocusSession',
  'peakProductivityDay', 'dayTypeDistribution', 'productivityChronotype', 'goldenHours',
  'goldenHoursDesc', 'peakDayOfWeek', 'peakDayOfWeekDesc', 'deepWorkRatio', 'deepWorkRatioDesc',
  'dailyVelocity', 'dailyVelocityDesc', 'lifetimeCompanions', 'lifetimeWebsites',
  'localSqliteBadge', 'daysUnit', 'watermarkTitle',
  // Methodology
  'methodologyTitle', 'methodologySubtitle', 'ruleActiveWorkTitle', 'ruleActiveWorkDesc',
  'ruleActiveWorkFormula', 'ruleActiveWorkNote1', 'ruleActiveWorkNote1Win', 'ruleActiveWorkNote2',
  'ruleFocusScoreTitle', 'ruleFocusScoreDesc', 'ruleFocusScoreFormula', 'ruleFocusScoreNote1',
  'ruleFocusScoreNote2', 'ruleFocusScoreNote3', 'ruleDeepWorkTitle', 'ruleDeepWorkDesc',
  'ruleDeepWorkFormula', 'ruleDeepWorkNote1', 'ruleDeepWorkNote2', 'rulePrivacyTitle',
  'rulePrivacyDesc', 'rulePrivacyFormula', 'rulePrivacyNote1', 'rulePrivacyNote2',
  'ruleContextSwitchTitle', 'ruleContextSwitchDesc', 'ruleContextSwitchFormula',
  'ruleContextSwitchNote1', 'ruleContextSwitchNote2', 'ruleDayTypeTitle', 'ruleDayTypeSubtitle',
  'ruleOfflineDayDesc', 'ruleOfflineDayCond', 'ruleHardWorkDesc', 'ruleHardWorkCond',
  'ruleLightDayDesc', 'ruleLightDayCond', 'ruleOnlineDayDesc', 'ruleOnlineDayCond',
  'ruleLazyWorkDesc', 'ruleLazyWorkCond', 'ruleZenMasterDesc', 'ruleZenMasterCond',
  'ruleCategoriesTitle', 'categoryTableColName', 'categoryTableColScope',
  'categoryTableColExamples', 'catCoreWorkDesc', 'catAILLMsDesc', 'catResearchReadingDesc',
  'catCommunicationDesc', 'catLeisureSocialDesc', 'catGamingDesc', 'catOtherDesc', 'catIdleDesc',
  // Enterprise card of the settings
  'enterpriseModeTitle', 'enterpriseModeSubtitle', 'enterpriseServerUrl', 'enterpriseLastSync',
  'enterprisePendingRecords', 'enterprisePauseDisabled', 'enterpriseManagedNotice',
  'enterpriseSyncNow', 'enterpriseSyncSuccess', 'enterpriseNeverSynced',
  // Company card
  'visitCompanyWebsite',
  // The page's own: names for screen readers and the notices of saved files
  'deviceFilterLabel', 'fileSavedNotice', 'fileSaveFailed', 'openDownloadsFolder', 'closeNotice',
] as const;

export type TranslationKey = (typeof translationKeys)[number];

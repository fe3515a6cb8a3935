namespace ui { void ResumeJournal() {} }

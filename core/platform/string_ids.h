#pragma once
// The numbers of the program's own texts in the string table (platform/string_table.cpp), by
// name. Logic names a text by its constant, never by its number. The numbers of commands, whose
// prompts share the table, are in res/resource_ids.h.
#include "core/platform/win_types.h"

// Titles and document strings.
inline constexpr UINT IDS_APP_NAME = 128;        // "Brevolin"
inline constexpr UINT IDS_DOCUMENT_STRING = 129; // the mailing's document string, "\n" separated

// Boxes and messages.
inline constexpr UINT IDS_FILE_EXCEPTION = 10000;         // "A file exception occured."
inline constexpr UINT IDS_NO_MAIL_MUTEX = 10003;          // the mail mutex could not be made
inline constexpr UINT IDS_SEND_NO_MUTEX = 10005;          // a send found no free mail mutex
inline constexpr UINT IDS_SEND_ABORTED = 10006;           // "Send aborted at user request"
inline constexpr UINT IDS_NO_EMAIL_FIELD = 32777;         // "No email field selected"
inline constexpr UINT IDS_FIELD_DELIMITER_EMPTY = 32779;  // the mailing's separator is empty
inline constexpr UINT IDS_MESSAGE_SENT = 32782;           // "Message Sent!"
inline constexpr UINT IDS_SENT_NOT_TO_ALL = 32794;        // a run that left out failed records
inline constexpr UINT IDS_SEND_ERROR = 32796;             // a run stopped after a failure
inline constexpr UINT IDS_NONE = 32802;                   // "(none)", no e-mail field chosen
inline constexpr UINT IDS_EXPORT_SEPARATOR_EMPTY = 32809; // the export's separator is empty
// An export without header whose first record would be read back as a header line.
inline constexpr UINT IDS_EXPORT_OFFER_HEADER = 32811;

// Sending: what the progress shows while the run waits for the user.
inline constexpr UINT IDS_SEND_WAITING = 32950; // ", waiting for an answer"

// The check before a send: why a record's address is none to send to, the report's lines
// (counts "%zu", the record's number "%d", its recipients and the reason "%s"), the templates'
// part before an error's message, and the window's questions and refusals.
inline constexpr UINT IDS_ADDRESS_EMPTY = 32952;
inline constexpr UINT IDS_ADDRESS_NO_AT = 32953;
inline constexpr UINT IDS_ADDRESS_BLANKS = 32954;
inline constexpr UINT IDS_INVALID_RECORDS = 32955;
inline constexpr UINT IDS_INVALID_RECORD_LINE = 32956;
inline constexpr UINT IDS_INVALID_RECORDS_MORE = 32957;
inline constexpr UINT IDS_CHECK_IN_BODY = 32958;
inline constexpr UINT IDS_CHECK_IN_SUBJECT = 32959;
inline constexpr UINT IDS_SEND_TO_THE_OTHERS = 32960; // the others' count, "%d"
inline constexpr UINT IDS_NO_VALID_RECORD = 32961;
inline constexpr UINT IDS_FILES_UNREADABLE = 32962;
inline constexpr UINT IDS_MISSING_ATTACHMENTS = 33600;
inline constexpr UINT IDS_ATTACHMENTS_STOP_SEND = 33601;
inline constexpr UINT IDS_SEND_WITHOUT_RECORD_FILES = 33602;

// Why an SMTP attempt failed where the server said nothing: the server ("%s"), the seconds of
// the time-out and the library's code ("%d").
inline constexpr UINT IDS_SMTP_NO_SUCH_HOST = 32970;
inline constexpr UINT IDS_SMTP_REFUSED = 32971;
inline constexpr UINT IDS_SMTP_CONNECT_TIMEOUT = 32972;
inline constexpr UINT IDS_SMTP_BAD_SERVER = 32973;
inline constexpr UINT IDS_SMTP_NO_CONNECTION = 32974;
inline constexpr UINT IDS_SMTP_REPLY_TIMEOUT = 32975;
inline constexpr UINT IDS_SMTP_CLOSED = 32976;
inline constexpr UINT IDS_SMTP_REPLY_TOO_LONG = 32977;
inline constexpr UINT IDS_SMTP_REPLY_BROKEN = 32978;
inline constexpr UINT IDS_SMTP_NO_LIBRARY = 32979;
inline constexpr UINT IDS_SMTP_NO_HOST_NAME = 32980;

// The end of a run where not everything went: the reason ("%s"), the counts ("%d"), the folder or
// file of a dry run ("%s").
inline constexpr UINT IDS_NO_ACTIVE_RECORD = 32985;
inline constexpr UINT IDS_NOTHING_SENT = 32986;
// Why a record failed when the retry count allows no attempt at all.
inline constexpr UINT IDS_NO_ATTEMPT_ALLOWED = 33991;
inline constexpr UINT IDS_STOPPED_AFTER_SENT = 32987;
inline constexpr UINT IDS_ONE_RECORD_TO_RETRY = 32988;
inline constexpr UINT IDS_RECORDS_TO_RETRY = 32989;
inline constexpr UINT IDS_RECORDS_SKIPPED = 32990;
inline constexpr UINT IDS_DRY_RUN_WRITTEN = 32991;
inline constexpr UINT IDS_DRY_RUN_PROGRESS = 32992;
inline constexpr UINT IDS_REST_STILL_ACTIVE = 32993;

// CSV import: the refusals (nothing is changed), the lines of the message after an import
// (formatted with counts and row numbers, "%lld") and the status text of a Windows-1252 file.
inline constexpr UINT IDS_CSV_NO_HEADING = 32832;
inline constexpr UINT IDS_CSV_NO_SEPARATOR = 32834;
inline constexpr UINT IDS_CSV_IMPORTED = 32835;
inline constexpr UINT IDS_CSV_SHORT_ROWS = 32836;
inline constexpr UINT IDS_CSV_LONG_ROWS = 32837;
inline constexpr UINT IDS_CSV_JOINED_BREAKS = 32838;
inline constexpr UINT IDS_CSV_UNCLOSED_QUOTE = 32839;
inline constexpr UINT IDS_CSV_EMPTY_ROWS = 32840;
inline constexpr UINT IDS_CSV_NAMED_HEADINGS = 32841; // "%lld" and the first name ("%s")
inline constexpr UINT IDS_CSV_STATUS = 32843; // records ("%lld"), separator, e-mail field ("%s")

// Imports of records and CSV files: files that are not text, how the e-mail field was chosen, and
// what a records file import did.
inline constexpr UINT IDS_IMPORT_ZIP_FILE = 32833;
inline constexpr UINT IDS_IMPORT_OLE_FILE = 32900;
inline constexpr UINT IDS_IMPORT_UTF16_FILE = 32901;
inline constexpr UINT IDS_IMPORT_NUL_FILE = 33603;
inline constexpr UINT IDS_EMAIL_BY_HEADING = 32902; // name, addresses, values
inline constexpr UINT IDS_EMAIL_BY_VALUES = 32903;  // name, addresses, values
inline constexpr UINT IDS_EMAIL_NONE_FOUND = 32904;
inline constexpr UINT IDS_EMAIL_HEADING_PASSED = 32905; // name, addresses, values
inline constexpr UINT IDS_RECORDS_STATUS = 32906;       // records, separator, e-mail field
inline constexpr UINT IDS_BLANK_ROWS_SKIPPED = 32907;   // count, first row
inline constexpr UINT IDS_READ_AS_1252 = 32842;
// The field separator: what it may be, and the counts of the whole-list commands.
inline constexpr UINT IDS_SEPARATOR_REFUSED = 32908;
inline constexpr UINT IDS_DISCARDED_BLANK = 32909;       // count
inline constexpr UINT IDS_DISCARDED_INACTIVE = 32910;    // count
inline constexpr UINT IDS_FILE_EXCEPTION_REASON = 32911; // file, reason
inline constexpr UINT IDS_PREVIEW_JOURNAL = 32913;       // mailing, count, journal
inline constexpr UINT IDS_SORT_NO_FIELD = 32914;         // field, the fields
inline constexpr UINT IDS_SEND_KEPT_UNSAVED = 32915;     // mailing, journal
// Spreadsheets read by Import CSV: why a file cannot be read (the details go into
// IDS_SHEET_XML_ERROR), and the message and status text after a sheet's import.
inline constexpr UINT IDS_SHEET_NOT_ZIP = 32870;
inline constexpr UINT IDS_SHEET_PART_MISSING = 32871; // the part ("%s")
inline constexpr UINT IDS_SHEET_ZIP_ERROR = 32872;    // the part ("%s"), QuaZip's code ("%d")
inline constexpr UINT IDS_SHEET_XML_ERROR = 32873;    // part ("%s"), line ("%lld"), reason ("%s")
inline constexpr UINT IDS_SHEET_NONE = 32874;
inline constexpr UINT IDS_SHEET_NO_SHEET_PART = 32875;
inline constexpr UINT IDS_SHEET_BAD_STRING = 32876;    // the index ("%s")
inline constexpr UINT IDS_SHEET_BAD_REFERENCE = 32877; // the reference ("%s")
inline constexpr UINT IDS_SHEET_BAD_ROW = 32878;       // the row ("%lld")
inline constexpr UINT IDS_SHEET_BAD_COLUMN = 32879;    // the row and the column ("%lld")
inline constexpr UINT IDS_SHEET_TOO_LARGE = 32880;     // the cell budget ("%lld")
inline constexpr UINT IDS_SHEET_IMPORTED = 32881;      // sheet ("%s"), records ("%lld")
inline constexpr UINT IDS_SHEET_EMPTY_ROWS = 32882;    // count, first row ("%lld")
inline constexpr UINT IDS_SHEET_STATUS = 32883; // sheet, records ("%lld"), separator, e-mail field
inline constexpr UINT IDS_SHEET_NO_HEADING = 32884; // the sheet ("%s")
// Headings that the template language could not name, with the names they were given ("%s").
inline constexpr UINT IDS_HEADINGS_RENAMED = 32885;
inline constexpr UINT IDS_SHEET_NOT_FOUND = 32886; // the name asked for, the names there ("%s")
inline constexpr UINT IDS_SHEET_PART_TOO_LARGE = 32887; // the part ("%s"), the limit in MB
// Where Find stopped in a record: the record's number, the field's number and name, the
// character's number in the field ("%d", "%d", "%s", "%lld"); without fields, the record's and the
// character's number ("%d", "%lld").
inline constexpr UINT IDS_FOUND_IN_RECORD_FIELD = 33271;
inline constexpr UINT IDS_FOUND_IN_RECORD_AT = 33272;
// A field past the last name: the record's, the field's and the character's number.
inline constexpr UINT IDS_FOUND_IN_RECORD_UNNAMED = 33273;

// The result per recipient (mailing/send_status.h) and the test message (mailing/test_send.h).
inline constexpr UINT IDS_STATUS_UNREADABLE = 32890; // the file, the system's reason ("%s")
inline constexpr UINT IDS_STATUS_NOT_STATUS = 32891; // the file ("%s")
inline constexpr UINT IDS_STATUS_NO_REPLY = 32892;   // the phase that failed ("%s")
inline constexpr UINT IDS_TEST_SUBJECT_PREFIX = 32893;
inline constexpr UINT IDS_TEST_SENT = 32894;   // the address ("%s")
inline constexpr UINT IDS_TEST_FAILED = 32895; // the address, the reason ("%s")
inline constexpr UINT IDS_TEST_NO_ADDRESS = 32896;
inline constexpr UINT IDS_TEST_SENDING = 32897; // the address ("%s"), for the status bar
inline constexpr UINT IDS_TEST_NO_RECORD = 32898;
inline constexpr UINT IDS_TEST_DIALOG_RECORD = 32899; // the record ("%d") and its recipient ("%s")
inline constexpr UINT IDS_TEST_NO_RECIPIENT = 32949;

// The template's errors, formatted with the position ("%d") and a detail ("%s").
inline constexpr UINT IDS_ENCLOSING_MISSING = 32785;
inline constexpr UINT IDS_WRONG_FIELD_NAME = 32787;
inline constexpr UINT IDS_WRONG_ZONE = 32791;
inline constexpr UINT IDS_TOKEN_ERROR = 32801;
inline constexpr UINT IDS_WHITE_SPACE_IN_TOKEN = 32808;
inline constexpr UINT IDS_QUOTE_MISSING = 32810;
// A file insert whose file cannot be read: the detail is the file's name and the reason.
inline constexpr UINT IDS_FILE_INSERT_UNREADABLE = 32951;

// Tool tips of the mailing window's controls.
inline constexpr UINT IDS_TIP_RECORDS_LIST = 10009;
inline constexpr UINT IDS_TIP_FIELDS_SEPARATOR = 10010;
inline constexpr UINT IDS_TIP_EMAIL_FIELD = 10014;
inline constexpr UINT IDS_TIP_FIELDS_LIST = 10017;
inline constexpr UINT IDS_TIP_INSERT_PREFORMATTED = 32775;
inline constexpr UINT IDS_TIP_INSERT_FIELD = 32798;
inline constexpr UINT IDS_TIP_SUBJECT = 32799;
inline constexpr UINT IDS_TIP_MESSAGE = 32800;
inline constexpr UINT IDS_TIP_CONDITIONAL_INSERT = 32806;
inline constexpr UINT IDS_TIP_INSERT_FILE = 32807;

// What a send trusts before it starts: the configuration folder and its settings files (path,
// mode "%04o" or owner, and the command that mends it), the send log and a journal left beside a
// mailing, and the sender and recipient addresses with the reasons an address is refused.
inline constexpr UINT IDS_CONFIG_FOLDER_OPEN = 33500;    // folder, mode, folder
inline constexpr UINT IDS_CONFIG_FILE_OPEN = 33501;      // file, mode, file
inline constexpr UINT IDS_CONFIG_FOLDER_FOREIGN = 33502; // folder, uid, user, folder
inline constexpr UINT IDS_CONFIG_FILE_FOREIGN = 33503;   // file, uid, user, file
inline constexpr UINT IDS_SEND_LOG_REFUSED = 33504;      // log, reason
inline constexpr UINT IDS_FILE_IS_LINK = 33505;          // a reason
inline constexpr UINT IDS_FILE_FOREIGN = 33506;          // a reason
inline constexpr UINT IDS_FILE_NOT_REGULAR = 33507;      // a reason
inline constexpr UINT IDS_JOURNAL_UNTRUSTED = 33508;     // journal, reason
inline constexpr UINT IDS_FILE_OTHERS_MAY_WRITE = 33509; // a reason
inline constexpr UINT IDS_SEND_STOPPED = 33512;          // the reason
inline constexpr UINT IDS_MAILBOX_EMPTY = 33520;
inline constexpr UINT IDS_MAILBOX_LINE_BREAK = 33521;
inline constexpr UINT IDS_MAILBOX_NUL = 33522;
inline constexpr UINT IDS_MAILBOX_CONTROL = 33523;
inline constexpr UINT IDS_MAILBOX_BLANK = 33524;
inline constexpr UINT IDS_MAILBOX_ANGLE = 33525;
inline constexpr UINT IDS_MAILBOX_NO_AT = 33526;
inline constexpr UINT IDS_MAILBOX_MANY_AT = 33527;
inline constexpr UINT IDS_MAILBOX_EMPTY_PART = 33528;
inline constexpr UINT IDS_MAILBOX_NOT_UTF8 = 33529;
inline constexpr UINT IDS_SENDER_NAME_REFUSED = 33530;
inline constexpr UINT IDS_SENDER_SETTING_REFUSED = 33531; // sender, reason
inline constexpr UINT IDS_SENDER_OPTION_REFUSED = 33532;  // sender, reason
inline constexpr UINT IDS_SENDER_FIELD_REFUSED = 33533;   // reason
inline constexpr UINT IDS_NOT_AN_ADDRESS = 33534;
inline constexpr UINT IDS_RECIPIENT_REFUSED = 33535; // address, reason
inline constexpr UINT IDS_MAILBOX_TOO_LONG = 33536;
inline constexpr UINT IDS_MAILBOX_NEEDS_SMTPUTF8 = 33537;
inline constexpr UINT IDS_MAILBOX_BAD_DOMAIN = 33538; // libidn2's reason
inline constexpr UINT IDS_NO_SMTPUTF8 = 33539;        // server, address, reason
// Merge errors met again later in the same run: for one record (recipient, count, the first
// error's text) and for the run so far (count, the first error's text).
inline constexpr UINT IDS_MERGE_ERRORS_AGAIN_FOR = 33540;
inline constexpr UINT IDS_MERGE_ERRORS_AGAIN = 33541;
// A record refused for a limit of the server's (its reply, the recipient, the seconds to wait).
inline constexpr UINT IDS_SERVER_LIMIT_WAIT = 33550;

// Send Options: the mail settings could not be written to the store (its file).
inline constexpr UINT IDS_MAIL_SETTINGS_NOT_SAVED = 33560;
// A setting the user chose could not be written to the profile (its file).
inline constexpr UINT IDS_PROFILE_NOT_SAVED = 33561;

// The SMTP session's own refusals: the socket library's file, the server, the user, the CA file,
// the message's size and the server's limit in bytes, the library's reason ("%s"), the server's
// reply code ("%d").
inline constexpr UINT IDS_SMTP_LIBRARY_WITHOUT_TLS = 33610;
inline constexpr UINT IDS_SMTP_NO_STARTTLS = 33611;
inline constexpr UINT IDS_SMTP_LOGIN_NEEDS_TLS = 33612;
inline constexpr UINT IDS_SMTP_NO_PASSWORD = 33613;
inline constexpr UINT IDS_SMTP_LOGIN_REFUSED = 33614;
inline constexpr UINT IDS_SMTP_NO_KNOWN_LOGIN = 33615;
inline constexpr UINT IDS_SMTP_MESSAGE_TOO_LARGE = 33616;
inline constexpr UINT IDS_SMTP_CERTIFICATE_REFUSED = 33617;
inline constexpr UINT IDS_SMTP_CA_FILE_UNREADABLE = 33618;
inline constexpr UINT IDS_SMTP_NO_TLS = 33619;
inline constexpr UINT IDS_SMTP_NO_TLS_BECAUSE = 33620;

// The boxes of a socket library that cannot be loaded, or lacks an entry point (its name, "%s").
inline constexpr UINT IDS_NO_SOCKET_LIBRARY = 33621;
inline constexpr UINT IDS_NO_SOCKET_ENTRY_POINT = 33622;

// The send journal: why a send cannot keep one (the file or folder and the system's reason, "%s"),
// and what an open found in one left beside a mailing (the mailing or journal, "%s"; the counts,
// "%zu").
inline constexpr UINT IDS_JOURNAL_MAILING_READ_ONLY = 33630;
inline constexpr UINT IDS_JOURNAL_FOLDER_READ_ONLY = 33631;
inline constexpr UINT IDS_JOURNAL_STILL_THERE = 33632;
inline constexpr UINT IDS_JOURNAL_NOT_CREATED = 33633;
inline constexpr UINT IDS_JOURNAL_NOT_WRITTEN = 33634;
inline constexpr UINT IDS_JOURNAL_UNREADABLE = 33635;
inline constexpr UINT IDS_JOURNAL_APPLIED_ONE = 33636;
inline constexpr UINT IDS_JOURNAL_APPLIED = 33637;
inline constexpr UINT IDS_JOURNAL_UNMATCHED_ONE = 33638;
inline constexpr UINT IDS_JOURNAL_UNMATCHED = 33639;
inline constexpr UINT IDS_JOURNAL_KEPT_UNTIL_SAVED = 33640;
inline constexpr UINT IDS_JOURNAL_KEPT_NOT_SAVED = 33641;
inline constexpr UINT IDS_JOURNAL_SAVED_AND_REMOVED = 33642;

// The send's progress in the status bar: the counters ("%4d"), the retry ("%2d"), the address and
// the counters ("%s"), and why the latest attempt failed ("%s").
inline constexpr UINT IDS_SEND_COUNTERS = 33623;
inline constexpr UINT IDS_RETRY_ST = 33624;
inline constexpr UINT IDS_RETRY_ND = 33625;
inline constexpr UINT IDS_RETRY_RD = 33626;
inline constexpr UINT IDS_RETRY_TH = 33627;
inline constexpr UINT IDS_SENDING_TO = 33628;
inline constexpr UINT IDS_SENDING_WHY = 33629;

// A send's progress as the console and the window show it: records done of all ("%d"), the time
// left ("%s"); and the warning of a send log that cannot be written ("%s").
inline constexpr UINT IDS_PROGRESS_DONE_OF = 33643;
inline constexpr UINT IDS_PROGRESS_TIME_LEFT = 33644;
inline constexpr UINT IDS_SEND_LOG_NOT_WRITTEN = 33645;

// The message options: their lines as brevolin-cli show lists them (the value, "%s"), and why a set
// of them is refused (the field or address, "%s").
inline constexpr UINT IDS_SHOW_FORMATTED_ON = 33650;
inline constexpr UINT IDS_SHOW_FORMATTED_OFF = 33651;
inline constexpr UINT IDS_SHOW_ATTACHMENTS = 33652;
inline constexpr UINT IDS_SHOW_ATTACHMENT_FIELD = 33653;
inline constexpr UINT IDS_SHOW_REPLY_TO = 33654;
inline constexpr UINT IDS_SHOW_CC_FIELD = 33655;
inline constexpr UINT IDS_SHOW_BCC_FIELD = 33656;
inline constexpr UINT IDS_OPTIONS_NO_ATTACHMENT_FIELD = 33657;
inline constexpr UINT IDS_OPTIONS_NO_CC_FIELD = 33658;
inline constexpr UINT IDS_OPTIONS_NO_BCC_FIELD = 33659;
inline constexpr UINT IDS_OPTIONS_REPLY_TO_REFUSED = 33660;
inline constexpr UINT IDS_OPTIONS_ATTACHMENT_UNNAMED = 33661;

// A mailing file that cannot be read or written: the reason and where in the file ("%s"), the
// counts read ("%d"), an item's number of all ("%zu"), the file and the system's reason ("%s").
inline constexpr UINT IDS_BVL_DAMAGED = 33670;
inline constexpr UINT IDS_BVL_ITEM_OF = 33671;
inline constexpr UINT IDS_BVL_TOO_MANY_RECORDS = 33672;
inline constexpr UINT IDS_BVL_TOO_MANY_ATTACHMENTS = 33673;
inline constexpr UINT IDS_BVL_TEXT_TOO_LONG = 33674;
inline constexpr UINT IDS_BVL_AT_SUBJECT = 33675;
inline constexpr UINT IDS_BVL_AT_MESSAGE = 33676;
inline constexpr UINT IDS_BVL_AT_EMAIL_FIELD = 33677;
inline constexpr UINT IDS_BVL_AT_SEPARATOR = 33678;
inline constexpr UINT IDS_BVL_AT_RECORD_COUNT = 33679;
inline constexpr UINT IDS_BVL_TOO_MANY_RECORDS_READ = 33680;
inline constexpr UINT IDS_BVL_AT_RECORD = 33681;
inline constexpr UINT IDS_BVL_AT_FIELD_COUNT = 33682;
inline constexpr UINT IDS_BVL_TOO_MANY_FIELDS_READ = 33683;
inline constexpr UINT IDS_BVL_AT_FIELD_NAME = 33684;
inline constexpr UINT IDS_BVL_ENDS_INSIDE_OPTIONS = 33685;
inline constexpr UINT IDS_BVL_AT_OPTIONS = 33686;
inline constexpr UINT IDS_BVL_OPTIONS_VERSION = 33687;
inline constexpr UINT IDS_BVL_TOO_MANY_ATTACHMENTS_READ = 33688;
inline constexpr UINT IDS_BVL_AT_ATTACHMENT = 33689;
inline constexpr UINT IDS_FILE_CANNOT_OPEN = 33690;
inline constexpr UINT IDS_FILE_CANNOT_READ = 33691;
// A mailing stored in an order that is not one of its records (a program fault).
inline constexpr UINT IDS_BVL_ORDER_REFUSED = 33990;

// Why the bytes of a mailing file cannot be read as its items.
inline constexpr UINT IDS_ARCHIVE_ENDS_EARLY = 33692;
inline constexpr UINT IDS_ARCHIVE_TEXT_TOO_LONG = 33693;
inline constexpr UINT IDS_ARCHIVE_WIDE_TEXT_TOO_LONG = 33694;

// Files that cannot be read or written: the file and the system's reason ("%s"); why a file insert
// cannot be read, and the file with that reason ("%s").
inline constexpr UINT IDS_ATTACHMENT_UNREADABLE = 33695;
inline constexpr UINT IDS_FILE_CANNOT_WRITE = 33696;
inline constexpr UINT IDS_INSERT_NO_FILE_NAMED = 33697;
inline constexpr UINT IDS_INSERT_NAME_HOLDS_NUL = 33698;
inline constexpr UINT IDS_INSERT_NOT_REGULAR = 33699;
inline constexpr UINT IDS_INSERT_FILE_AND_REASON = 33700;

// The send command's boxes: the mailing ("%s"), why it could not be written back or keep its
// journal, and the journal ("%s").
inline constexpr UINT IDS_SEND_MAILING_NOT_WRITTEN_BACK = 33710;
inline constexpr UINT IDS_SEND_BUSY_ELSEWHERE = 33711;
inline constexpr UINT IDS_SEND_NO_JOURNAL = 33712;
inline constexpr UINT IDS_SEND_LOCK_LOST = 33713;
inline constexpr UINT IDS_SEND_SETTINGS_MISSING = 33714;
inline constexpr UINT IDS_SEND_RUNNING_NO_QUIT = 33715;
inline constexpr UINT IDS_SEND_RUNNING_NO_CLOSE = 33716;
inline constexpr UINT IDS_SAVE_WHILE_SENT_ELSEWHERE = 33717;

// Send Options: the answers the exception dialog may default to and the security choices; its
// refusals, the password's place (the file, "%s") and the file dialogs' titles and filters.
inline constexpr UINT IDS_EXCEPTION_DEFAULT_YES = 33720;
inline constexpr UINT IDS_EXCEPTION_DEFAULT_NO = 33721;
inline constexpr UINT IDS_SECURITY_NONE = 33722;
inline constexpr UINT IDS_SECURITY_STARTTLS = 33723;
inline constexpr UINT IDS_SECURITY_TLS = 33724;
inline constexpr UINT IDS_OPTIONS_SETTING_TOO_LONG = 33725;
inline constexpr UINT IDS_OPTIONS_USER_NAME_TOO_LONG = 33726;
inline constexpr UINT IDS_OPTIONS_PASSWORD_KEPT = 33727;
inline constexpr UINT IDS_OPTIONS_PASSWORD_IN_KEY_STORE = 33728;
inline constexpr UINT IDS_OPTIONS_PASSWORD_IN_FILE = 33729;
inline constexpr UINT IDS_PASSWORD_NOT_STORED = 33730;
inline constexpr UINT IDS_LOG_FILE_TITLE = 33731;
inline constexpr UINT IDS_CA_FILE_TITLE = 33732;
inline constexpr UINT IDS_FILTER_LOG_FILES = 33733;
inline constexpr UINT IDS_FILTER_TEXT_FILES = 33734;
inline constexpr UINT IDS_FILTER_ALL_FILES_DOT = 33735;
inline constexpr UINT IDS_FILTER_CERTIFICATES = 33736;
inline constexpr UINT IDS_FILTER_ALL_FILES = 33737;
inline constexpr UINT IDS_FILTER_CSV_AND_SHEETS = 33738;
inline constexpr UINT IDS_FILTER_CSV_FILES = 33739;
inline constexpr UINT IDS_SAVE_AS_TITLE = 33740;
inline constexpr UINT IDS_INPUT_FILE_TITLE = 33741;
inline constexpr UINT IDS_ATTACH_TITLE = 33742;

// The windows' status and title texts: a field preview's walk (the record, "%s"), the sending
// mailing's title (its title, "%s", and the counts, "%d"), and what Find and Replace found (the
// record's or field's number, "%d"; the text looked for, "%s").
inline constexpr UINT IDS_CHECKING = 33745;
inline constexpr UINT IDS_SENDING_TITLE = 33746;
inline constexpr UINT IDS_FOUND_IN_SUBJECT = 33747;
inline constexpr UINT IDS_FOUND_IN_MESSAGE = 33748;
inline constexpr UINT IDS_FOUND_IN_RECORD = 33749;
inline constexpr UINT IDS_FOUND_IN_DATA_FIELD = 33750;
inline constexpr UINT IDS_FIND_WRAPPED = 33751;
inline constexpr UINT IDS_REPLACED_ONE = 33752;
inline constexpr UINT IDS_REPLACED_MANY = 33753;
inline constexpr UINT IDS_CANNOT_FIND = 33754;
inline constexpr UINT IDS_REPLACED_NO_FURTHER = 33755;

// brevolin-cli: why a command line is refused (the option, command, value or mailing, "%s").
inline constexpr UINT IDS_CLI_NO_COMMAND = 33800;
inline constexpr UINT IDS_CLI_UNKNOWN_COMMAND = 33801;
inline constexpr UINT IDS_CLI_NEEDS_VALUE = 33802;
inline constexpr UINT IDS_CLI_BAD_SECURITY = 33803;
inline constexpr UINT IDS_CLI_NO_PASSWORD_ARGUMENT = 33804;
inline constexpr UINT IDS_CLI_NEEDS_NUMBER = 33805;
inline constexpr UINT IDS_CLI_BAD_RATE = 33806;
inline constexpr UINT IDS_CLI_BAD_PER_CONNECTION = 33807;
inline constexpr UINT IDS_CLI_BAD_ON_FAILURE = 33808;
inline constexpr UINT IDS_CLI_TWO_DRY_RUNS = 33809;
inline constexpr UINT IDS_CLI_BAD_RECORD = 33810;
inline constexpr UINT IDS_CLI_UNKNOWN_OPTION_FOR = 33811;
inline constexpr UINT IDS_CLI_TWO_MAILINGS = 33812;
inline constexpr UINT IDS_CLI_NEEDS_MAILING = 33813;
inline constexpr UINT IDS_CLI_RECORD_WITHOUT_TEST = 33814;
inline constexpr UINT IDS_CLI_TEST_AND_DRY_RUN = 33815;

// brevolin-cli: what the mailing commands report (counts, "%d" and "%zu"; files, sheets, fields and
// options, "%s") and why they refuse a command line.
inline constexpr UINT IDS_CLI_RECORDS_IMPORTED = 33820;
inline constexpr UINT IDS_CLI_SHEET_NOT_SPREADSHEET = 33821;
inline constexpr UINT IDS_CLI_FIRST_SHEET = 33822;
inline constexpr UINT IDS_CLI_EXPORT_NEEDS_HEADER = 33823;
inline constexpr UINT IDS_CLI_DISCARDED = 33824;
inline constexpr UINT IDS_CLI_SET_NEEDS_OPTION = 33825;
inline constexpr UINT IDS_CLI_BAD_FORMATTED = 33826;
inline constexpr UINT IDS_CLI_ATTACH_NEEDS_FILE = 33827;
inline constexpr UINT IDS_CLI_MARKED = 33828;
inline constexpr UINT IDS_CLI_UNMARKED = 33829;
inline constexpr UINT IDS_CLI_ACTIVATED = 33830;
inline constexpr UINT IDS_CLI_DEACTIVATED = 33831;
inline constexpr UINT IDS_CLI_INVERTED = 33832;
inline constexpr UINT IDS_CLI_CLEARED = 33834;
inline constexpr UINT IDS_CLI_COMMAND_TAKES = 33835;
inline constexpr UINT IDS_CLI_NEW_NEEDS_ONE = 33836;
inline constexpr UINT IDS_CLI_EXISTS_ALREADY = 33837;
inline constexpr UINT IDS_CLI_CANNOT_WRITE = 33838;
inline constexpr UINT IDS_CLI_MARKED_AND_UNMARKED = 33839;
inline constexpr UINT IDS_CLI_SHEET_NEEDS_NAME = 33840;
inline constexpr UINT IDS_CLI_OPTION_NEEDS_VALUE = 33841;
inline constexpr UINT IDS_CLI_SEPARATOR_NEEDS_CHARACTER = 33842;
inline constexpr UINT IDS_CLI_EMAIL_FIELD_NEEDS_NAME = 33843;
inline constexpr UINT IDS_CLI_UNKNOWN_OPTION = 33844;
inline constexpr UINT IDS_CLI_MISSING_MAILING = 33845;
inline constexpr UINT IDS_CLI_MISSING_ARGUMENT = 33846;
inline constexpr UINT IDS_CLI_ONE_ARGUMENT_TOO_MANY = 33847;
inline constexpr UINT IDS_CLI_CANNOT_SAVE_MAILING = 33848;

// brevolin-cli: what preview and send say (the mailing, the reasons, the subject or body, "%s";
// record numbers and counts, "%lld" and "%zu").
inline constexpr UINT IDS_CLI_TEMPLATE_ERROR = 33850;
inline constexpr UINT IDS_CLI_IN_SUBJECT = 33851;
inline constexpr UINT IDS_CLI_IN_BODY = 33852;
inline constexpr UINT IDS_CLI_RECORD_OUT_OF_RANGE = 33853;
inline constexpr UINT IDS_CLI_PREVIEW = 33854;
inline constexpr UINT IDS_CLI_RECORDS_RANGE = 33855;
inline constexpr UINT IDS_CLI_NO_SERVER = 33856;
inline constexpr UINT IDS_CLI_NO_SENDER = 33857;
inline constexpr UINT IDS_CLI_BUSY_ELSEWHERE = 33858;
inline constexpr UINT IDS_CLI_LOCK_LOST = 33859;
inline constexpr UINT IDS_CLI_NO_JOURNAL = 33860;
inline constexpr UINT IDS_CLI_SEND_EXCEPTION = 33861;
inline constexpr UINT IDS_CLI_YES = 33862;
inline constexpr UINT IDS_CLI_NO = 33863;
inline constexpr UINT IDS_CLI_NOT_WRITTEN_BACK = 33865;

// brevolin-cli: what check says, why a send is refused after it, and why a dry run cannot write
// (the folder or file and the system's reason, "%s"; counts, "%d").
inline constexpr UINT IDS_CLI_CHECK_PASSED = 33870;
inline constexpr UINT IDS_CLI_SKIP_MISSING_FILES = 33871;
inline constexpr UINT IDS_CLI_SKIP_INVALID = 33872;
inline constexpr UINT IDS_CLI_SENDING_TO_OTHERS = 33873;
inline constexpr UINT IDS_CLI_DRY_RUN_NOT_WRITTEN = 33874;
inline constexpr UINT IDS_CLI_NO_DRY_RUN_FOLDER = 33875;
inline constexpr UINT IDS_CLI_DRY_RUN_FOLDER_USED = 33876;
inline constexpr UINT IDS_CLI_DRY_RUN_FILE_USED = 33877;
inline constexpr UINT IDS_CLI_NO_DRY_RUN_FILE = 33878;

// brevolin-cli: the password file, help and the mailing it cannot open (the file, command or
// mailing and the reason, "%s"; a count, "%zu").
inline constexpr UINT IDS_CLI_PASSWORD_FILE_UNREADABLE_BECAUSE = 33880;
inline constexpr UINT IDS_CLI_PASSWORD_FILE_OPEN = 33881;
inline constexpr UINT IDS_CLI_PASSWORD_FILE_UNREADABLE = 33882;
inline constexpr UINT IDS_CLI_NO_PASSWORD = 33883;
inline constexpr UINT IDS_CLI_HELP_TAKES_ONE = 33884;
inline constexpr UINT IDS_CLI_NO_SUCH_HELP = 33885;
inline constexpr UINT IDS_CLI_COMMAND_FIRST = 33886;
inline constexpr UINT IDS_CLI_CANNOT_OPEN_MAILING = 33887;

// The titles of the Find and Replace sheet, by its first page, and of the font dialog.
inline constexpr UINT IDS_FIND_REPLACE_TITLE = 33756;
inline constexpr UINT IDS_REPLACE_FIND_TITLE = 33757;
inline constexpr UINT IDS_FONT_TITLE = 33758;

// A password that Send Options could not remove from where it is kept (the user and the server,
// "%s").
inline constexpr UINT IDS_PASSWORD_NOT_REMOVED = 33759;

// The warning of a send status that cannot be written (its file, "%s").
inline constexpr UINT IDS_SEND_STATUS_NOT_WRITTEN = 33646;

// The framework's texts.
inline constexpr UINT AFX_IDS_APP_TITLE = 57344;
inline constexpr UINT AFX_IDS_IDLEMESSAGE = 57345;
inline constexpr UINT AFX_IDP_ASK_TO_SAVE = 61699; // "Save changes to %s?"
inline constexpr UINT AFX_IDP_PARSE_INT = 61712;   // a number field without an integer
inline constexpr UINT AFX_IDP_PARSE_UINT = 61719;  // a number field without a positive one

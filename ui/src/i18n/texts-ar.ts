// Arabic texts keyed by the English source text exactly as the code writes it. Plural entries are
// keyed "singular|plural" and hold six forms: zero|one|two|few|many|other.
export const AR_TEXTS: Readonly<Record<string, string>> = {
  // Shared
  Continue: "متابعة",
  Cancel: "إلغاء",
  Search: "بحث",
  "{n} unread": "{n} غير مقروءة",
  "day|days": "{n} يوم|يوم واحد|يومان|{n} أيام|{n} يومًا|{n} يوم",
  "file|files": "{n} ملف|ملف واحد|ملفان|{n} ملفات|{n} ملفًا|{n} ملف",
  "person|people": "{n} شخص|شخص واحد|شخصان|{n} أشخاص|{n} شخصًا|{n} شخص",
  // Safety number
  "Safety number": "رقم الأمان",
  "Verified automatically": "تم التحقق تلقائيًا",
  "Not verified yet": "لم يتم التحقق بعد",
  // Password field
  "Show password": "إظهار كلمة المرور",
  "Hide password": "إخفاء كلمة المرور",
  // Not-found page
  "Page not found": "الصفحة غير موجودة",
  "This address doesn’t exist. Check that it starts with our real domain or .onion address.":
    "هذا العنوان غير موجود. تأكّد من أنه يبدأ بنطاقنا الحقيقي أو بعنوان \u200E.onion\u200E الخاص بنا.",
  "Go to sign in": "الانتقال إلى تسجيل الدخول",
  // Start page: account check
  "Opening your chats…": "جارٍ فتح محادثاتك…",
  "Something went wrong. Check your connection and try again.": "حدث خطأ ما. تحقّق من اتصالك وحاول مرة أخرى.",
};

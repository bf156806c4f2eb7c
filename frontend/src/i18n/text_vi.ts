import { dictionary, KEYS_ONLY_IN_EN_AND_TH } from "./text_en";

export const TEXT_VI = dictionary(
  {
    "common.close": "Đóng",
    "common.cancel": "Hủy",
    "common.refresh": "Làm mới",
    "common.selected": "đã chọn",
    "sidebar.finished": "hoàn tất",
    "sidebar.noPageLoaded": "Chưa tải trang nào",
    "reader.empty": "Dán URL hoặc tải ảnh lên, rồi nhấn Start.",
    "reader.visionHint": "Áp dụng cho lần chạy Retry page, Repair Page hoặc Vision Fix tiếp theo.",
    "reader.blocksSelected": "khối đã chọn",
    "upload.help": "Ảnh được sao chép vào thư viện của ứng dụng và mở trong Reader trước khi dịch.",
    "upload.createNew": "Tạo mới hoặc nhập bên dưới",
    "upload.noFiles": "Chưa chọn tệp nào.",
    "settings.interfaceLanguageHelp": "Thay đổi ngôn ngữ của menu chính, hướng dẫn và các nhãn chính.",
    "settings.apiKeyPlaceholder": "Để trống để giữ khóa đã lưu",
    "settings.sourceLanguageHelp": "Chọn ngôn ngữ in trên trang truyện. Điều này giúp OCR tốt hơn trước khi AI dịch.",
    "settings.ocrTextNoteHelp":
      "Cho AI biết OCR thường đọc sai gì, hoặc bản scan dùng ngôn ngữ nào, để bản dịch theo ý nghĩa thay vì theo chữ OCR đọc sai.",
    "settings.ocrTextNoteExample": "Ví dụ: Bản gốc là tiếng Việt không dấu, và OCR thường đọc sai tên nhân vật.",
    "settings.ocrTextNotePlaceholder": "Thêm ghi chú OCR tại đây",
    "settings.customPromptHelp":
      "Thêm quy tắc cho bộ truyện này, như tên nhân vật, kính ngữ, giọng điệu, danh xưng hoặc thuật ngữ cần giữ nhất quán.",
    "settings.customPromptExample": "Ví dụ: Dịch Academy là học viện phép thuật, và giữ Will là Will.",
    "settings.customPromptPlaceholder": "Thêm quy tắc riêng của truyện tại đây",
    "settings.basePromptHelp":
      "Đây là prompt chính được dùng mỗi lần. Chỉ sửa khi bạn muốn đổi phong cách dịch cho toàn bộ.",
    "settings.basePromptExample": "Ví dụ: làm tiếng Thái lịch sự hơn, hoặc làm lời thoại ngắn hơn trong cả bộ truyện.",
    "settings.basePromptPlaceholder": "Sửa base prompt tại đây",
    "settings.helpTextFitReadable": "Readable: Chữ lớn hơn, hữu ích khi dễ đọc là quan trọng nhất.",
    "settings.helpTextFitBalanced": "Balanced: Khuyên dùng cho nhu cầu thông thường.",
    "settings.helpTextFitStrict": "Strict: Giảm tràn bong bóng thoại bằng cách cho phép chữ nhỏ hơn khi cần.",
    "settings.helpGroupingOff": "Off: Dùng khung OCR gốc, không gộp nhóm.",
    "settings.helpGroupingConservative":
      "Conservative: Gộp ít hơn, giảm gộp sai, nhưng một bong bóng có thể bị tách thành nhiều khung.",
    "settings.helpGroupingBalanced": "Balanced: Khuyên dùng cho hầu hết các trang truyện.",
    "settings.helpGroupingAggressive":
      "Aggressive: Gộp nhiều hơn, hữu ích khi OCR tách rời từ, nhưng có thể gộp nhầm bong bóng.",
    "settings.helpCleanupMode":
      "Cleanup Mode: White Fill tô trắng vùng chữ cũ và là lựa chọn an toàn nhất. Text Inpaint cố gắng chỉ xóa chữ gốc. Bubble Clean là bản beta thận trọng cho bong bóng thoại trơn và sẽ lùi lại khi không chắc chắn.",
    "settings.helpTextInpaint":
      "Text Inpaint hoạt động tốt nhất trên bong bóng thoại trơn. Nền nhiều chi tiết có thể bị nhòe hoặc sót điểm ảnh.",
    "settings.helpOutlineSize":
      "Outline Size: Độ dày viền chữ bản dịch. 0 tắt viền, 15-25 hợp với truyện đen trắng, và 30+ giúp ích ở cảnh tối hoặc nhiều chi tiết.",
    "settings.helpOutlineColor":
      "Outline Color: Màu viền chữ bản dịch. Màu trắng là lựa chọn thông thường để chữ đen vẫn dễ đọc trên nét vẽ gốc.",
    "settings.debugBBoxHelp":
      "Tạo ảnh gỡ lỗi có vẽ các khung OCR và văn bản đã gộp lên trang truyện để bạn kiểm tra lỗi nhận dạng.",
    "settings.debugBBoxExample":
      "Ví dụ: Nếu bản dịch tràn bong bóng hoặc khung trắng che mất hình vẽ, hãy bật mục này và xem ảnh gỡ lỗi được tạo ra.",
    "status.languageSaved": "Đã cập nhật ngôn ngữ giao diện.",
    "reader.emptyInputGuard": "Hãy nhập URL hoặc mở/tải lên một chương trước.",
    "reader.visionEnterGuard": "Hãy mở một chương và dừng tác vụ đang chạy trước khi dùng Vision Fix.",
    "reader.visionApplyGuard": "Hãy chọn bbox trước khi nhấn Apply Vision Fix.",
    "reader.visionModeOn": "Vision Fix: kéo chọn bong bóng thoại hoặc đoạn chữ cần sửa.",
    "upload.noMangaTitle": "Hãy nhập tên truyện trước khi tải lên.",
    "upload.noChapterTitle": "Hãy nhập tên chương trước khi tải lên.",
    "upload.noImageFiles": "Hãy chọn tệp ảnh PNG/JPG/WebP trước khi tải lên.",
    "webImport.noMangaTitle": "Hãy nhập tên truyện trước khi nhập.",
    "webImport.noChapterTitle": "Hãy nhập tên chương trước khi nhập.",
    "modelManager.placeholder": "Ví dụ: gemini-3.1-flash-lite",
    "modelManager.blankName": "Hãy nhập tên mô hình Gemini trước khi thêm.",
    "sidebar.failed": "thất bại",
    "progress.completed": "Hoàn tất",
    "progress.completedWithFailures": "Hoàn tất, có trang lỗi",
    "progress.stopped": "Đã dừng",
    "progress.interrupted": "Bị gián đoạn",
    "library.unfinished": "chưa xong",
  },
  KEYS_ONLY_IN_EN_AND_TH,
);

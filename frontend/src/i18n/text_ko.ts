import { dictionary, KEYS_ONLY_IN_EN_AND_TH } from "./text_en";

export const TEXT_KO = dictionary(
  {
    "common.close": "닫기",
    "common.cancel": "취소",
    "common.refresh": "새로고침",
    "common.selected": "선택됨",
    "sidebar.finished": "완료",
    "sidebar.noPageLoaded": "불러온 페이지 없음",
    "reader.empty": "URL을 붙여 넣거나 이미지를 업로드한 뒤 Start를 누르세요.",
    "reader.visionHint": "다음 Retry page, Repair Page 또는 Vision Fix 실행에 적용됩니다.",
    "reader.blocksSelected": "개 블록 선택됨",
    "upload.help": "이미지는 앱 라이브러리에 복사되고 번역 전에 Reader에서 열립니다.",
    "upload.createNew": "새로 만들거나 아래에 입력",
    "upload.noFiles": "선택한 파일이 없습니다.",
    "settings.interfaceLanguageHelp": "메인 메뉴, 매뉴얼, 주요 라벨의 언어를 바꿉니다.",
    "settings.apiKeyPlaceholder": "저장된 키를 유지하려면 비워 두세요",
    "settings.sourceLanguageHelp": "만화 페이지에 인쇄된 언어를 선택하세요. AI 번역 전에 OCR 품질이 좋아집니다.",
    "settings.ocrTextNoteHelp":
      "OCR이 자주 틀리는 부분이나 스캔 번역본의 언어를 AI에 알려 주면, 잘못 읽힌 글자 대신 의미를 따라 번역합니다.",
    "settings.ocrTextNoteExample": "예: 원문은 성조 표시가 없는 베트남어이고, OCR이 캐릭터 이름을 자주 잘못 읽습니다.",
    "settings.ocrTextNotePlaceholder": "여기에 OCR 메모를 추가하세요",
    "settings.customPromptHelp": "캐릭터 이름, 호칭, 어조, 칭호, 일관되게 유지할 용어 등 이 만화의 규칙을 추가하세요.",
    "settings.customPromptExample": "예: Academy는 마법 학원으로 번역하고, Will은 Will로 유지합니다.",
    "settings.customPromptPlaceholder": "작품별 규칙을 여기에 추가하세요",
    "settings.basePromptHelp": "매번 사용되는 기본 프롬프트입니다. 번역 스타일을 전체적으로 바꾸고 싶을 때만 수정하세요.",
    "settings.basePromptExample": "예: 태국어를 더 공손하게 하거나 만화 전체의 대사를 더 짧게 만듭니다.",
    "settings.basePromptPlaceholder": "여기에서 기본 프롬프트를 수정하세요",
    "settings.helpTextFitReadable": "Readable: 글자가 커서 읽기 쉬움이 가장 중요할 때 유용합니다.",
    "settings.helpTextFitBalanced": "Balanced: 일반적인 사용에 권장합니다.",
    "settings.helpTextFitStrict": "Strict: 필요하면 글자를 더 작게 하여 말풍선 넘침을 줄입니다.",
    "settings.helpGroupingOff": "Off: 그룹화 없이 원래 OCR 상자를 사용합니다.",
    "settings.helpGroupingConservative":
      "Conservative: 덜 묶어서 잘못된 병합을 줄이지만, 말풍선 하나가 여러 상자로 나뉠 수 있습니다.",
    "settings.helpGroupingBalanced": "Balanced: 대부분의 만화 페이지에 권장합니다.",
    "settings.helpGroupingAggressive":
      "Aggressive: 더 많이 묶어서 OCR이 단어를 나눌 때 유용하지만, 다른 말풍선을 합칠 수 있습니다.",
    "settings.helpCleanupMode":
      "Cleanup Mode: White Fill은 원래 글자 영역을 흰색으로 칠하며 가장 안전합니다. Text Inpaint는 원래 글자만 지우려고 합니다. Bubble Clean은 단순한 말풍선용 보수적인 베타 기능이며 확실하지 않으면 되돌아갑니다.",
    "settings.helpTextInpaint": "Text Inpaint는 단순한 말풍선에서 가장 잘 작동합니다. 복잡한 배경에는 흐림이나 남은 픽셀이 생길 수 있습니다.",
    "settings.helpOutlineSize":
      "Outline Size: 번역 글자 외곽선 두께입니다. 0은 외곽선을 끄고, 15-25는 흑백 만화에 잘 맞으며, 30 이상은 어둡거나 복잡한 장면에 도움이 됩니다.",
    "settings.helpOutlineColor": "Outline Color: 번역 글자 외곽선 색입니다. 검은 글자가 원화 위에서 잘 읽히도록 보통 흰색을 씁니다.",
    "settings.debugBBoxHelp": "만화 페이지 위에 OCR 상자와 묶인 글자를 그린 디버그 이미지를 만들어 인식 문제를 확인할 수 있게 합니다.",
    "settings.debugBBoxExample": "예: 번역이 말풍선을 넘치거나 흰 상자가 그림을 가리면, 이 옵션을 켜고 생성된 디버그 이미지를 확인하세요.",
    "status.languageSaved": "인터페이스 언어가 업데이트되었습니다.",
  },
  KEYS_ONLY_IN_EN_AND_TH,
);
